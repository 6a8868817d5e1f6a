// Widget-test helpers of the code-table windows: acting on the modal dialog
// that an operation opens, once it is shown.
#ifndef ZUBO_TABLES_TABLES_GUI_TEST_SUPPORT_H_
#define ZUBO_TABLES_TABLES_GUI_TEST_SUPPORT_H_

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "tables/core/tables_test_support.h"

namespace tables::testsupport {

// Runs `act` on the next modal dialog as soon as it is shown (polling the
// event loop); `act` must close it (a key's queued operation may close it
// just after). A dialog still open two seconds later is a failure of the
// test and is closed, so that a failing test never hangs.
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
    // Keys go where the focus is: wait until it has reached the dialog.
    if (!QTest::qWaitFor([dialog] { return dialog->isAncestorOf(QApplication::focusWidget()); }, 2000)) {
      ADD_FAILURE() << "no focus in the dialog";
    }
    act(dialog);
    QPointer<Dialog> left(dialog);
    QTimer::singleShot(2000, [left] {
      if (left && left->isVisible()) {
        ADD_FAILURE() << "the dialog was left open";
        left->done(QDialog::Rejected);
      }
    });
  };
  QTimer::singleShot(0, *poll);
}

}  // namespace tables::testsupport

#endif  // ZUBO_TABLES_TABLES_GUI_TEST_SUPPORT_H_
