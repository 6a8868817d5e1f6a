// Keys typed over the program's windows as a clerk types them: to the widget
// that holds the keyboard, and the document form that holds it.
#pragma once

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "documents/form/moviform.h"
#include "platform/testing/wait_for.h"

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

}  // namespace wiring::testsupport
