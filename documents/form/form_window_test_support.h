// Test helpers of the document window: its boxes chosen as a clerk's
// choice reaches them.
#ifndef ZUBO_DOCUMENTS_FORM_FORM_WINDOW_TEST_SUPPORT_H_
#define ZUBO_DOCUMENTS_FORM_FORM_WINDOW_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <QComboBox>
#include <QString>
#include <QWidget>

#include "platform/testing/wait_for.h"

namespace documents::form::testsupport {

// Chooses `text` in the combo `name` of `form` as the clerk's choice does
// (the box's activation), and lets what the choice queued run.
inline void Choose(QWidget* form, const char* name, const QString& text) {
  auto* box = form->findChild<QComboBox*>(name);
  ASSERT_NE(box, nullptr) << name;
  const int at = box->findText(text);
  ASSERT_GE(at, 0) << name << " " << text.toStdString();
  box->setCurrentIndex(at);
  emit box->activated(at);
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
}

}  // namespace documents::form::testsupport

#endif  // ZUBO_DOCUMENTS_FORM_FORM_WINDOW_TEST_SUPPORT_H_
