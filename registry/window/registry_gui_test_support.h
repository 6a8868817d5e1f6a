// Widget-test helpers of the registry windows: acting on the modal dialog
// that an operation opens, once it is shown, and pressing keys where the
// focus is.
#ifndef ZUBO_REGISTRY_WINDOW_REGISTRY_GUI_TEST_SUPPORT_H_
#define ZUBO_REGISTRY_WINDOW_REGISTRY_GUI_TEST_SUPPORT_H_

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "registry/registry_test_support.h"
#include "shell/core/setdiz.h"

namespace registry::testsupport {

class RegistryWindowTest : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    shell::SETDIZ();
  }
};

// Runs `act` on the next modal dialog of that class as soon as it is shown
// (polling the event loop); `act` must close it.
template <class Dialog>
void WhenModal(std::function<void(Dialog*)> act) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [act, poll] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      QTimer::singleShot(10, *poll);
      return;
    }
    dialog->activateWindow();
    if (!QTest::qWaitForWindowActive(dialog)) ADD_FAILURE() << "dialog not active";
    // The keys typed next belong to the dialog's own field, never to the
    // window below that had the focus a moment ago.
    for (int i = 0; i < 100; ++i) {
      QWidget* focus = QApplication::focusWidget();
      if (focus != nullptr && focus->window() == dialog) break;
      QTest::qWait(10);
    }
    act(dialog);
  };
  QTimer::singleShot(0, *poll);
}

// The widget with the focus. When a dialog has just closed, the window
// below gets the activation back first, as the desktop gives it.
inline QWidget* FocusNow() {
  if (QApplication::focusWidget() == nullptr) {
    QWidget* top = QApplication::activeModalWidget();
    if (top == nullptr) {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible()) top = w;
      }
    }
    if (top != nullptr) {
      top->activateWindow();
      static_cast<void>(QTest::qWaitForWindowActive(top));
    }
  }
  return QApplication::focusWidget();
}

// A key pressed where the focus is, then the queued operations it starts.
inline void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* focus = FocusNow();
  if (focus == nullptr) {
    ADD_FAILURE() << "no focus";
    return;
  }
  QTest::keyClick(focus, key, modifiers);
  QTest::qWait(30);
}

// Text typed where the focus is.
inline void Type(const char* text) {
  QWidget* focus = FocusNow();
  if (focus == nullptr) {
    ADD_FAILURE() << "no focus";
    return;
  }
  QTest::keyClicks(focus, text);
}

}  // namespace registry::testsupport

#endif  // ZUBO_REGISTRY_WINDOW_REGISTRY_GUI_TEST_SUPPORT_H_
