// Keys typed over the program's windows as a clerk types them: to the widget
// that holds the keyboard, and the document form that holds it.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "documents/form/moviform.h"
#include "documents/lists/action_dialog.h"
#include "platform/testing/wait_for.h"
#include "tables/tables_gui_test_support.h"

namespace wiring::testsupport {

// The keys go to the widget that holds the keyboard.
inline void PressKey(Qt::Key key) {
  QWidget* target = QApplication::focusWidget();
  ASSERT_NE(target, nullptr) << "no widget holds the keys";
  QTest::keyClick(target, key);
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
}

inline documents::form::MOVIFORM* FormHoldingKeys() {
  QWidget* focus = QApplication::focusWidget();
  return focus == nullptr ? nullptr : qobject_cast<documents::form::MOVIFORM*>(focus->window());
}

// F10 on `form`; in its "Gestione documento" the radio `radio` chosen and
// F5, or, with no radio, the dialog left by Esc.
inline void ManageByKeys(const QPointer<documents::form::MOVIFORM>& form, const char* radio) {
  auto acted = tables::testsupport::WhenModal<documents::lists::ActionDialog>([radio](documents::lists::ActionDialog* d) {
    if (radio == nullptr) {
      QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : d, Qt::Key_Escape);
      return;
    }
    auto* button = d->findChild<QRadioButton*>(radio);
    ASSERT_NE(button, nullptr) << radio;
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(button, Qt::Key_F5);
  });
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  PressKey(Qt::Key_F10);
  ASSERT_TRUE(tables::testsupport::WaitActedAndClosed(acted)) << (radio != nullptr ? radio : "Esc");
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
}

}  // namespace wiring::testsupport
