// How the program reads a number a user typed into a grid or an editor.
// Cells show the Italian form ("1.234,5"), yet a clerk types "0.25" as often
// as "0,25": a point with no comma in the text is the decimal separator; once
// a comma is there, points separate thousands. Every editor of a number reads
// through this one rule, so the same keys store the same value everywhere.
#ifndef ZUBO_PLATFORM_RT_TYPED_NUMBER_H_
#define ZUBO_PLATFORM_RT_TYPED_NUMBER_H_

#include <optional>
#include <string>
#include <string_view>

namespace rt {

// The typed text in the Italian form, its decimal separator a comma:
// "0.25" -> "0,25", "1,5" and "1.234,5" unchanged.
std::string TypedNumberText(std::string_view text);

// The value of a typed number, or nullopt when the text, blanks around it
// aside, is not one: an optional sign, digits (grouped by points in threes
// when a comma follows) and an optional comma with decimals, after
// TypedNumberText. "0.25" -> 0.25, "1,5" -> 1.5, "1.234,5" -> 1234.5;
// "", "abc", "1.2.3", "12.34,5" -> nullopt.
std::optional<double> ReadTypedNumber(std::string_view text);

}  // namespace rt

#endif  // ZUBO_PLATFORM_RT_TYPED_NUMBER_H_
