// Locale-free number text of every PDF operand the writer emits.
#ifndef ZUBO_PDF_FMTREAL_H_
#define ZUBO_PDF_FMTREAL_H_

#include <string>

namespace pdf {

// The value rounded to `decimals` in fixed-point notation with a "." whatever
// the locale; trailing zeros after the point are dropped, then a bare point:
// (12.5, 4) -> "12.5", (3, 4) -> "3", (-0.25, 4) -> "-0.25". A value that
// rounds to zero is "0", never "-0".
std::string FMTREAL(double value, int decimals);

// The value rounded to `decimals` (the same rounding FMTREAL writes).
double RoundTo(double value, int decimals);

}  // namespace pdf

#endif  // ZUBO_PDF_FMTREAL_H_
