#include "platform/db/order.h"

#include <algorithm>

#include "platform/db/key.h"

namespace db {

namespace order_detail {

// Compares the first len(bound) bytes of the key with the bound, as unsigned
// bytes; a key shorter than the bound compares as if cut there.
int ComparePrefix(std::string_view key, std::string_view bound) {
  return key.substr(0, bound.size()).compare(bound);
}

}  // namespace order_detail

std::string Order::KeyOf(const RecordSource& rec) const {
  const size_t len = static_cast<size_t>(std::clamp(keyLen_, 1, kMaxKeyLen));
  if (!joined_.empty()) {
    // The key of most tags and of every commit: plain ASCII field bytes are
    // their own text and their own key bytes.
    std::string key;
    key.reserve(std::max(len, static_cast<size_t>(key_.ResultWidth())));
    bool plain = true;
    for (const int field : joined_) {
      if (!rec.AppendFieldText(field, &key)) {
        plain = false;
        break;
      }
    }
    if (plain) {
      key.resize(len, ' ');
      return key;
    }
  }
  if (keyType_ == 'C' && key_.ResultType() == 'C') {
    // The key of every commit: the text is made in the key's own buffer.
    std::string text;
    text.reserve(std::max(len, static_cast<size_t>(key_.ResultWidth())));
    key_.AppendText(rec, &text);
    return CharacterKey(std::move(text), keyLen_);
  }
  return EncodeKey(key_.Eval(rec), keyType_, keyLen_);
}

std::string Order::SeekBytes(const Value& v) const {
  std::string bytes = EncodeSeekValue(v, keyType_);
  if (static_cast<int>(bytes.size()) > keyLen_) bytes.resize(keyLen_);
  return bytes;
}

void Order::SetScope(int side, const Value& v) {
  ScopeBound& s = side == 0 ? top_ : bottom_;
  const auto* text = std::get_if<std::string>(&v);
  if (IsNil(v) || (text && text->empty())) {
    s = ScopeBound{};
    return;
  }
  s.value = v;
  s.bytes = SeekBytes(v);
}

bool Order::BeforeTop(std::string_view key) const {
  return top_.bytes && order_detail::ComparePrefix(key, *top_.bytes) < 0;
}

bool Order::AfterBottom(std::string_view key) const {
  return bottom_.bytes && order_detail::ComparePrefix(key, *bottom_.bytes) > 0;
}

bool Order::InScope(std::string_view key) const { return !BeforeTop(key) && !AfterBottom(key); }

}  // namespace db
