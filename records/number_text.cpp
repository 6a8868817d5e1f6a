/*
 * Converts between blank-padded number text and integers; reading yields a value for any text,
 * while writing refuses a number that does not fit.
 */
#include "records/number_text.h"

namespace documents {

long long LeadingInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  long long value = 0;
  int digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (digits < 18) value = value * 10 + (text[i] - '0');
    // Counting starts at the first nonzero digit, so "000123" uses three of the 18 places.
    if (value != 0) ++digits;
  }
  return negative ? -value : value;
}

std::optional<std::string> RightAligned(long long value, int width) {
  const std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) > width) return std::nullopt;
  return std::string(width - digits.size(), ' ') + digits;
}

}  // namespace documents
