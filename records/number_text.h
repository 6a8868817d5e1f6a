// Numbers written as text in counters and codes: the whole number at the
// start of a text, and a number right-aligned to a width.
#ifndef ZUBO_RECORDS_NUMBER_TEXT_H_
#define ZUBO_RECORDS_NUMBER_TEXT_H_

#include <optional>
#include <string>
#include <string_view>

namespace documents {

// The whole number written at the start of a text after its leading blanks
// (an optional minus sign and digits); 0 when the text does not begin with
// one. Digits past the 18th are ignored, so the value never overflows.
long long LeadingInteger(std::string_view text);

// The digits of a whole number, a minus sign first when negative, right-
// aligned with blanks to `width`; nullopt when they need more room.
std::optional<std::string> RightAligned(long long value, int width);

}  // namespace documents

#endif  // ZUBO_RECORDS_NUMBER_TEXT_H_
