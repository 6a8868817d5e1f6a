// Test helper for a real display with a window manager, which moves the
// activation late, as it decides.
#ifndef ZUBO_UI_UNDER_WM_SETTLES_TEST_SUPPORT_H_
#define ZUBO_UI_UNDER_WM_SETTLES_TEST_SUPPORT_H_

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <functional>

namespace ui::testsupport {

// Whether `held` stays true for `ms` once it turned true within the deadline:
// the window manager's late moves of the activation count.
inline bool Settles(const std::function<bool()>& held, int ms = 1000) {
  if (!QTest::qWaitFor(held, 20000)) return false;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    QTest::qWait(20);
    if (!held()) return false;
  }
  return true;
}

// Shows the window of `field` with the activation and `field` the focus, as
// the clerk finds it, and whether the window manager leaves them so.
inline bool ShownWithTheKeys(QWidget* field) {
  QWidget* window = field->window();
  window->show();
  window->activateWindow();
  field->setFocus();
  return Settles([=] { return QApplication::activeWindow() == window && QApplication::focusWidget() == field; });
}

}  // namespace ui::testsupport

#endif  // ZUBO_UI_UNDER_WM_SETTLES_TEST_SUPPORT_H_
