// Test helper: a clerk who reads every real box that comes up and answers
// it by Return.
#ifndef ZUBO_PLATFORM_GUI_BOX_READER_TEST_UTIL_H_
#define ZUBO_PLATFORM_GUI_BOX_READER_TEST_UTIL_H_

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "platform/gui/message_box_test_util.h"

namespace gui::guitest {

// Answers every real box that comes up by Return, as a clerk who has read
// it, and keeps their texts and the notes under them, until it is stopped.
class BoxReader {
 public:
  BoxReader() : state_(std::make_shared<State>()) { Poll(state_); }
  ~BoxReader() { state_->stopped = true; }
  BoxReader(const BoxReader&) = delete;
  BoxReader& operator=(const BoxReader&) = delete;
  const QStringList& Texts() const { return state_->texts; }
  const QStringList& Notes() const { return state_->notes; }

 private:
  struct State {
    bool stopped = false;
    QStringList texts;
    QStringList notes;
  };
  static void Poll(const std::shared_ptr<State>& state) {
    if (state->stopped) return;
    if (QString text, note; PressReturnOnTheBox(&text, &note)) {
      state->texts << text;
      state->notes << note;
    }
    QTimer::singleShot(10, [state] { Poll(state); });
  }
  std::shared_ptr<State> state_;
};

}  // namespace gui::guitest

#endif  // ZUBO_PLATFORM_GUI_BOX_READER_TEST_UTIL_H_
