// HeldBoxes: while it lives, the message boxes of the work under way are
// held back instead of shown, for the work to show them (ShowHeld) or to
// tell its failure once in its own words. Questions and choosers go on to
// the user.
#ifndef ZUBO_RIBA_HELD_BOXES_H_
#define ZUBO_RIBA_HELD_BOXES_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/messages.h"

namespace riba {

class HeldBoxes final : public rt::ForwardingSink {
 public:
  HeldBoxes() : ForwardingSink(rt::Messages()), previous_(rt::SetMessageSink(this)) {}
  ~HeldBoxes() override { rt::SetMessageSink(previous_); }
  HeldBoxes(const HeldBoxes&) = delete;
  HeldBoxes& operator=(const HeldBoxes&) = delete;

  void ShowHeld() {
    for (const Box& b : boxes_) Next().Show(b.kind, b.title, b.text);
    boxes_.clear();
  }

  void Show(rt::MessageKind kind, std::string_view title, std::string_view text) override {
    boxes_.push_back({kind, std::string(title), std::string(text)});
  }

 private:
  struct Box {
    rt::MessageKind kind;
    std::string title, text;
  };
  rt::MessageSink* previous_;
  std::vector<Box> boxes_;
};

}  // namespace riba

#endif  // ZUBO_RIBA_HELD_BOXES_H_
