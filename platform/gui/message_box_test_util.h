// Test helpers: a message box met as it opens inside the sink's call, its
// buttons read and pressed by their captions.
#ifndef ZUBO_PLATFORM_GUI_MESSAGE_BOX_TEST_UTIL_H_
#define ZUBO_PLATFORM_GUI_MESSAGE_BOX_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

namespace gui::guitest {

// Waits for the next message box to open, hands it to `act`, which must close
// it; polls because the box opens inside the sink's call.
inline constexpr int kBoxDeadlineMs = 20000;
inline void WhenBoxOpens(std::function<void(QMessageBox*)> act) {
  QDeadlineTimer deadline(kBoxDeadlineMs);
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [act, poll, deadline] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        act(box);
        return;
      }
    }
    if (deadline.hasExpired()) {
      ADD_FAILURE() << "waited " << kBoxDeadlineMs << " ms for the message box to open";
      return;
    }
    QTimer::singleShot(10, [poll] { (*poll)(); });
  };
  QTimer::singleShot(0, [poll] { (*poll)(); });
}

// The captions of the box's buttons, sorted.
inline QStringList ButtonTexts(QMessageBox* box) {
  QStringList texts;
  for (QAbstractButton* b : box->buttons()) texts << b->text();
  texts.sort();
  return texts;
}

// Presses the button of caption `text`; a box without it fails the test and
// is closed.
inline void Click(QMessageBox* box, const QString& text) {
  for (QAbstractButton* b : box->buttons()) {
    if (b->text() == text) {
      b->click();
      return;
    }
  }
  ADD_FAILURE() << "no button " << text.toStdString();
  box->reject();
}

}  // namespace gui::guitest

#endif  // ZUBO_PLATFORM_GUI_MESSAGE_BOX_TEST_UTIL_H_
