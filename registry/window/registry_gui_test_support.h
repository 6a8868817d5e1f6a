// Widget-test helpers of the registry windows: acting on the modal dialog
// that an operation opens, once it is shown, and pressing keys where the
// focus is.
#ifndef ZUBO_REGISTRY_WINDOW_REGISTRY_GUI_TEST_SUPPORT_H_
#define ZUBO_REGISTRY_WINDOW_REGISTRY_GUI_TEST_SUPPORT_H_

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "base/setdiz.h"
#include "platform/testing/wait_for.h"
#include "registry/registry_test_support.h"

namespace registry::testsupport {

class RegistryWindowTest : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    shell::SETDIZ();
  }
};

// Runs `act` on the next modal dialog of that class as soon as it is shown
// (polling the event loop); `act` must close it. A dialog that never shows is
// a failure after twenty seconds, and the poll stops instead of running on.
template <class Dialog>
void WhenModal(std::function<void(Dialog*)> act) {
  auto poll = std::make_shared<std::function<void(QDeadlineTimer)>>();
  // The poll holds itself only through the timer it has scheduled, so the
  // chain frees itself at the first run that schedules nothing.
  std::weak_ptr<std::function<void(QDeadlineTimer)>> self = poll;
  *poll = [act, self](QDeadlineTimer deadline) {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      if (deadline.hasExpired()) {
        ADD_FAILURE() << "no " << Dialog::staticMetaObject.className() << " shown in time";
        return;
      }
      QTimer::singleShot(10, [next = self.lock(), deadline] { (*next)(deadline); });
      return;
    }
    dialog->activateWindow();
    if (!QTest::qWaitForWindowActive(dialog)) ADD_FAILURE() << "dialog not active";
    // The keys typed next belong to the dialog's own field, never to the
    // window below that had the focus a moment ago.
    if (!QTest::qWaitFor(
            [dialog] {
              QWidget* focus = QApplication::focusWidget();
              return focus != nullptr && focus->window() == dialog;
            },
            5000)) {
      ADD_FAILURE() << "no focus in the dialog";
    }
    act(dialog);
  };
  QTimer::singleShot(0, [poll] { (*poll)(QDeadlineTimer(20000)); });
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
  EXPECT_TRUE(zubo::testwait::WaitForQueuedWork());  // a key's operation runs queued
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
