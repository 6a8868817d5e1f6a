/*
 * Formats and compares numbers, rounding first so that noise in binary fractions does not decide a
 * sign or a zero. NSTR asks NstrDecimals for its decimals and rounds to them before formatting.
 */
#include "base/nstr.h"

#include <cmath>

#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace shell {

int NstrDecimals(int kind, int decimals, bool priceSwitch, bool quantitySwitch) {
  // Any value but 9 is taken as given, with negative ones raised to 0.
  if (decimals != kNstrByKind) return decimals < 0 ? 0 : decimals;
  switch (kind) {
    case 5: return 0;
    case 0: return quantitySwitch ? 2 : 0;
    case 1: return priceSwitch ? 2 : 5;
    default: return 2;
  }
}

std::string NSTR(double value, int kind, int decimals, bool showZero, bool priceSwitch, bool quantitySwitch) {
  const int dec = NstrDecimals(kind, decimals, priceSwitch, quantitySwitch);
  const double rounded = rt::Round(value, dec);
  // Tested after rounding, so -0.001 at 2 decimals shows no minus sign. NaN is shown as zero is.
  if (rounded == 0 || std::isnan(rounded)) {
    if (!showZero) return "";
    return dec == 0 ? "0" : "0," + std::string(static_cast<size_t>(dec), '0');
  }
  return rt::FormatItalian(rounded, dec, true);
}

std::string N0TRIM(double value, int width) {
  std::string text = rt::FormatFixed(value, 8);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  // A tiny negative value can be trimmed down to "-0".
  if (text == "-0") text = "0";
  return width > 0 && static_cast<long>(text.size()) < width ? rt::PadL(text, width) : text;
}

double MODULO(double n, double m) { return rt::Mod(n, m); }

std::string PIUMENO(double oldValue, double newValue) {
  const double a = rt::Round(oldValue, 8);
  const double b = rt::Round(newValue, 8);
  if (b > a) return "+";
  if (b < a) return "-";
  return "";
}

}  // namespace shell
