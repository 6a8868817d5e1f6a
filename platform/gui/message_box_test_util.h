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
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/gui/qt_message_sink.h"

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

// One step of a clerk answering a box: the box shown is brought forward,
// and once it takes keys Return is pressed on it. True when pressed, its
// text in `text` and the note under it in `note` when given.
inline bool PressReturnOnTheBox(QString* text = nullptr, QString* note = nullptr) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(top);
    if (box == nullptr || !box->isVisible()) continue;
    if (QApplication::activeWindow() != box) {
      box->activateWindow();
      return false;
    }
    if (!QtMessageSink::TakesKeysNow()) return false;
    if (text != nullptr) *text = box->text();
    if (note != nullptr) *note = box->informativeText();
    QTest::keyClick(box, Qt::Key_Return);
    return true;
  }
  return false;
}

// Answers the next box with Return once it is the active window and takes
// keys, as a clerk who reads it first (a key at once would be typed ahead);
// a box not active yet is activated, as a desktop does. The flag turns true
// once answered; it stays false when no box came in time.
inline std::shared_ptr<bool> AnswerNextBoxWithReturn() {
  auto answered = std::make_shared<bool>(false);
  auto answer = std::make_shared<std::function<void(int)>>();
  *answer = [answered, answer](int tries) {
    if (PressReturnOnTheBox()) {
      *answered = true;
      return;
    }
    if (tries > 0) QTimer::singleShot(10, [answer, tries] { (*answer)(tries - 1); });
  };
  QTimer::singleShot(0, [answer] { (*answer)(kBoxDeadlineMs / 10); });
  return answered;
}

// A clerk who answers every box by Return, as PressReturnOnTheBox does, for
// as long as it lives; the text of each box answered is added to `said`.
class ReturnClerk {
 public:
  explicit ReturnClerk(QStringList& said) {
    QObject::connect(&timer_, &QTimer::timeout, [&said] {
      QString text;
      if (PressReturnOnTheBox(&text)) said << text;
    });
    timer_.start(10);
  }

 private:
  QTimer timer_;
};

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
