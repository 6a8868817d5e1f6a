// Test helper: the wait window met as it comes up inside the call that
// waits, handed to the test's clerk.
#ifndef ZUBO_UI_WAIT_WINDOW_TEST_SUPPORT_H_
#define ZUBO_UI_WAIT_WINDOW_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

namespace ui::testsupport {

// The words the wait window shows.
inline QString WaitWords(const QDialog& wait) {
  const auto* said = wait.findChild<QLabel*>("FTATTESA");
  return said != nullptr ? said->text() : QString();
}

// Hands the wait window to `act` once it is up; polled, since it runs
// inside the call under test. A window that never comes fails the test, and
// whatever modal window is up then is closed, so that the call returns.
inline void WhenTheWaitShows(std::function<void(QDialog*)> act) {
  auto poll = std::make_shared<std::function<void(int)>>();
  *poll = [act, poll](int tries) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == "ATTESA" && d->isVisible()) {
        act(d);
        return;
      }
    }
    if (tries > 0) {
      QTimer::singleShot(10, [poll, tries] { (*poll)(tries - 1); });
      return;
    }
    ADD_FAILURE() << "no wait window came";
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  };
  QTimer::singleShot(0, [poll] { (*poll)(2000); });
}

}  // namespace ui::testsupport

#endif  // ZUBO_UI_WAIT_WINDOW_TEST_SUPPORT_H_
