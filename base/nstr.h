// Number helpers of the shell: Italian number text, trimmed numbers, the
// remainder with the divisor's sign, and the sign of a change.
// Nothing here reads the process locale.
#pragma once

#include <string>

namespace shell {

// Decimals value that lets NSTR choose by kind.
inline constexpr int kNstrByKind = 9;

// The number as Italian text: "-" for a negative value, "." between groups of
// three integer digits, "," before the decimals. Decimals 9 are chosen by
// the kind: kind 5 none; kind 0 none, 2 with `quantitySwitch`; kind 1 five,
// 2 with `priceSwitch`; any other kind 2. A value that rounds to zero gives
// "" unless `showZero` ("0", or "0," and the decimals' zeros). Rounded half
// away from zero on the decimal value; the caller's decimals are always
// explicit (nothing global changes).
std::string NSTR(double value, int kind = 0, int decimals = 0, bool showZero = false, bool priceSwitch = false,
                 bool quantitySwitch = false);

// The decimals NSTR uses for a kind and decimals argument.
int NstrDecimals(int kind, int decimals, bool priceSwitch, bool quantitySwitch);

// The number with only its significant decimals ("." separator, no trailing
// zeros, no point for a whole number, at most 8 decimals), padded on the left
// to `width` when width > 0 (never cut).
std::string N0TRIM(double value, int width = 0);

// The remainder of n / m with the sign of m; n when m is 0.
double MODULO(double n, double m);

// "+" when newValue > oldValue, "-" when lower, "" when equal (compared to
// 8 decimals, so noise of binary fractions is equal).
std::string PIUMENO(double oldValue, double newValue);

}  // namespace shell
