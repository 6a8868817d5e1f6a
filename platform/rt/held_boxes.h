// Boxes with one OK button kept back while some work runs: while a HeldBoxes
// lives it is the process's message sink; questions and choosers go through
// at once. The work shows what was kept (Release), hands it to the caller to
// be said in the work's own words (Take), or, where the work tells its
// failure once by itself, lets its end drop it (AtEnd::kDrop).
#ifndef ZUBO_PLATFORM_RT_HELD_BOXES_H_
#define ZUBO_PLATFORM_RT_HELD_BOXES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/messages.h"

namespace rt {

class HeldBoxes final : public ForwardingSink {
 public:
  // What the end of the object does with boxes still kept.
  enum class AtEnd { kShow, kDrop };

  explicit HeldBoxes(AtEnd atEnd = AtEnd::kShow)
      : ForwardingSink(Messages()), installed_(SetMessageSink(this)), atEnd_(atEnd) {}
  ~HeldBoxes() override {
    if (atEnd_ == AtEnd::kDrop) held_.clear();
    Release();
  }
  HeldBoxes(const HeldBoxes&) = delete;
  HeldBoxes& operator=(const HeldBoxes&) = delete;

  // Puts the previous sink back and shows what was kept, in order.
  void Release() {
    if (released_) return;
    released_ = true;
    SetMessageSink(installed_);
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

  void Show(MessageKind kind, std::string_view title, std::string_view text) override {
    held_.push_back({kind, std::string(title), std::string(text)});
  }

 private:
  struct Box {
    MessageKind kind;
    std::string title, text;
  };
  MessageSink* installed_;  // what was installed (nullptr: the default)
  AtEnd atEnd_;
  std::vector<Box> held_;
  bool released_ = false;
};

}  // namespace rt

#endif  // ZUBO_PLATFORM_RT_HELD_BOXES_H_
