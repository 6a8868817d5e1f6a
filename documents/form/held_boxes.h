// Boxes with one OK button kept for later: while a HeldBoxes lives it is the
// process's message sink, and such boxes wait to be shown by Release (or at
// its end); questions and choosers go through at once. Take hands the kept
// texts to the caller instead, which then says them in its own words.
#ifndef ZUBO_DOCUMENTS_FORM_HELD_BOXES_H_
#define ZUBO_DOCUMENTS_FORM_HELD_BOXES_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/messages.h"

namespace documents::form {

class HeldBoxes final : public rt::ForwardingSink {
 public:
  HeldBoxes() : ForwardingSink(rt::Messages()), installed_(rt::SetMessageSink(this)) {}
  ~HeldBoxes() override { Release(); }
  HeldBoxes(const HeldBoxes&) = delete;
  HeldBoxes& operator=(const HeldBoxes&) = delete;

  void Release() {
    if (released_) return;
    released_ = true;
    rt::SetMessageSink(installed_);
    for (const Box& b : held_) Next().Show(b.kind, b.title, b.text);
    held_.clear();
  }

  // The texts kept since `from` (a count of Held), no longer to be shown.
  std::vector<std::string> Take(size_t from) {
    std::vector<std::string> texts;
    for (size_t i = from; i < held_.size(); ++i) texts.push_back(held_[i].text);
    if (from < held_.size()) held_.resize(from);
    return texts;
  }
  size_t Held() const { return held_.size(); }

  void Show(rt::MessageKind kind, std::string_view title, std::string_view text) override {
    held_.push_back({kind, std::string(title), std::string(text)});
  }

 private:
  struct Box {
    rt::MessageKind kind;
    std::string title, text;
  };
  rt::MessageSink* installed_;  // what was installed (nullptr: the default)
  std::vector<Box> held_;
  bool released_ = false;
};

}  // namespace documents::form

#endif  // ZUBO_DOCUMENTS_FORM_HELD_BOXES_H_
