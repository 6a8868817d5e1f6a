// Decimal-correct rounding and locale-free conversions between numbers and text.
//
// Amounts and quantities are doubles. What makes them right is Round: it
// rounds the decimal value the double stands for (its shortest decimal text
// that reads back as the same double), half away from zero, so that
// Round(1.005, 2) == 1.01 although 1.005 is stored as 1.00499999999999989...
// Nothing here reads the process locale: the decimal point is always ".",
// except in the *Italian functions, which use "," and "." on purpose.
// No function throws; NaN and infinities pass through Round unchanged.
#ifndef ZUBO_PLATFORM_RT_NUMBER_H_
#define ZUBO_PLATFORM_RT_NUMBER_H_

#include <optional>
#include <string>
#include <string_view>

namespace rt {

// Half away from zero on the decimal value. Negative decimals round to tens
// (-1), hundreds (-2) ...: Round(1235, -1) == 1240, Round(1234.5, -1) == 1230.
double Round(double value, int decimals);

// True when the value rounded to `decimals` is zero (0.0004 to 3 decimals is).
bool IsZero(double value, int decimals);

// Truncation toward zero.
double Int(double value);

// xBase MOD: the remainder takes the sign of the divisor (Mod(-1, 3) == 2,
// Mod(1, -3) == -2), and a remainder within 11 significant digits of 0 or of
// the divisor is 0, so that Mod(0.3, 0.1) == 0. Mod(a, 0) is a (no trap).
double Mod(double a, double b);

// xBase Str: rounded to `dec` decimals with Round, point decimal, no
// grouping, right-aligned in `len` characters. When the text does not fit,
// `len` asterisks, as for NaN and infinities. len <= 0 gives ""; dec < 0 is
// treated as 0. Negative zero prints as 0.
std::string Str(double n, int len = 10, int dec = 0);

// Rounded to `dec` decimals (dec < 0 as 0), "-" sign, point decimal, no
// grouping, no padding: FormatFixed(-1.005, 2) == "-1.01". Decimals past 100
// are cut to 100. NaN and infinities give "nan", "inf", "-inf".
std::string FormatFixed(double value, int dec);

// As FormatFixed with "," decimals and, when `grouping`, "." between groups
// of three integer digits: FormatItalian(1234.5, 2, true) == "1.234,50".
std::string FormatItalian(double value, int dec, bool grouping);

// xBase Val: the number at the start of a text. Leading blanks (spaces and
// tabs) skipped, an optional sign, digits, an optional "." and decimals; the
// first other character ends the number. No number gives 0:
// "12AB" -> 12, "41/B" -> 41, "-3.25x" -> -3.25, "ABC" -> 0, "" -> 0.
double Val(std::string_view text);

// The number at the start of an Italian text: "," is the decimal separator and
// "." groups thousands ("1.234,56" -> 1234.56, "10,5" -> 10.5). A "." that is
// not followed by exactly three digits cannot be grouping, and is read as a
// decimal point when no "," came before it ("10.5" -> 10.5), so a point typed
// by mistake never multiplies a value. Garbage gives 0.
double ValItalian(std::string_view text);

// Strict reading for stored values (INI keys and the like): the whole text,
// blanks around it aside, must be an optional sign, digits and an optional
// "." with decimals (no exponent, no grouping). Anything else gives nullopt.
std::optional<double> ParseNumber(std::string_view text);

}  // namespace rt

#endif  // ZUBO_PLATFORM_RT_NUMBER_H_
