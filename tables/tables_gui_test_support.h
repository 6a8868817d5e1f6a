// Widget-test helpers of the code-table windows: acting on the modal dialog
// that an operation opens, once it is shown.
#ifndef ZUBO_TABLES_TABLES_GUI_TEST_SUPPORT_H_
#define ZUBO_TABLES_TABLES_GUI_TEST_SUPPORT_H_

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "tables/core/tables_test_support.h"

namespace tables::testsupport {

// Runs `act` on the next modal dialog as soon as it is shown (polling the
// event loop); `act` must close it.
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
    act(dialog);
  };
  QTimer::singleShot(0, *poll);
}

}  // namespace tables::testsupport

#endif  // ZUBO_TABLES_TABLES_GUI_TEST_SUPPORT_H_
