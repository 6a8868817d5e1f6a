// Widget-test helpers of the code-table windows: acting on the modal dialog
// that an operation opens, once it is shown.
#ifndef ZUBO_TABLES_TABLES_GUI_TEST_SUPPORT_H_
#define ZUBO_TABLES_TABLES_GUI_TEST_SUPPORT_H_

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "tables/core/tables_test_support.h"

namespace tables::testsupport {

// How long a test waits for a dialog or for the work a key starts: long
// enough for a loaded machine, short enough that a lost dialog fails the test
// well before the runner's own timeout.
inline constexpr int kModalWaitMs = 20000;

// Runs `act` on the next modal dialog as soon as it is shown (polling the
// event loop); `act` must close it (a key's queued operation may close it
// just after). The answer turns true once `act` has run, for a test that
// must wait for a queued operation to open and finish its dialog. A dialog
// that never shows is a failure once kModalWaitMs have passed, and the poll
// stops; a dialog still open two seconds after `act` is a failure of the test
// and is closed, so that a failing test never hangs.
template <class Dialog>
std::shared_ptr<bool> WhenModal(std::function<void(Dialog*)> act) {
  auto acted = std::make_shared<bool>(false);
  auto poll = std::make_shared<std::function<void(QDeadlineTimer)>>();
  // The poll holds itself only through the timer it has scheduled, so the
  // chain ends, and frees itself, at the first run that schedules nothing.
  std::weak_ptr<std::function<void(QDeadlineTimer)>> self = poll;
  *poll = [act, acted, self](QDeadlineTimer deadline) {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      if (deadline.hasExpired()) {
        ADD_FAILURE() << "no " << Dialog::staticMetaObject.className() << " shown within " << kModalWaitMs << " ms";
        return;
      }
      QTimer::singleShot(10, [next = self.lock(), deadline] { (*next)(deadline); });
      return;
    }
    dialog->activateWindow();
    if (!QTest::qWaitForWindowActive(dialog)) ADD_FAILURE() << "dialog not active";
    // Keys go where the focus is: wait until it has reached the dialog.
    if (!QTest::qWaitFor([dialog] { return dialog->isAncestorOf(QApplication::focusWidget()); }, 20000)) {
      ADD_FAILURE() << "no focus in the dialog";
    }
    act(dialog);
    *acted = true;
    QPointer<Dialog> left(dialog);
    QTimer::singleShot(kModalWaitMs, [left] {
      if (left && left->isVisible()) {
        ADD_FAILURE() << "the dialog was left open";
        left->done(QDialog::Rejected);
      }
    });
  };
  QTimer::singleShot(0, [poll] { (*poll)(QDeadlineTimer(kModalWaitMs)); });
  return acted;
}

// Waits until the dialog awaited by WhenModal has been acted on and closed,
// and nothing modal is left: the end of the operation a key started.
inline bool WaitActedAndClosed(const std::shared_ptr<bool>& acted) {
  return QTest::qWaitFor([&acted] { return *acted && QApplication::activeModalWidget() == nullptr; }, kModalWaitMs);
}

}  // namespace tables::testsupport

#endif  // ZUBO_TABLES_TABLES_GUI_TEST_SUPPORT_H_
