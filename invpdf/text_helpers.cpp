/*
 * Fits texts to a printed width or box and turns numbers into text under switches shared by the
 * whole library. FormStr calls CutStr2 again at every font size, because smaller letters also move
 * the row breaks.
 */
#include "invpdf/text_helpers.h"

#include <cmath>

#include "base/nstr.h"
#include "pdf/cutstr.h"

namespace invpdf {

std::vector<std::string> CutStr2(std::string_view text, double widthMm, std::string_view family,
                                 std::string_view style, double size, const std::string& fontFolder) {
  std::vector<std::string> rows;
  for (auto& row : pdf::CUTSTR(text, widthMm, family, style, size, "", fontFolder)) rows.push_back(row.first);
  return rows;
}

Fitted FormStr(const std::vector<std::string>& texts, double width, double height, std::string_view family,
               std::string_view style, double size, double lineHeight, const std::string& fontFolder) {
  Fitted out{{}, size, lineHeight};
  // A line height of zero would divide by zero below, so the result has no rows.
  if (lineHeight <= 0) return out;
  for (;;) {
    const double allowed = std::floor(height / out.lineHeight);
    out.lines.clear();
    for (const auto& text : texts) {
      for (auto& row : CutStr2(text, width, family, style, out.size, fontFolder)) out.lines.push_back(row);
    }
    const double n = static_cast<double>(out.lines.size());
    if (n <= allowed || out.size <= 1) return out;
    const double q = allowed / n;
    // With 4 rows allowed and 6 needed q is 0.67 and the factor 0.9; with 19 of 20 it is 0.95
    // itself. Size and line height shrink alike.
    const double f = q < 0.5 ? 0.8 : (q < 0.9 ? 0.9 : q);
    out.size *= f;
    out.lineHeight *= f;
  }
}

// One instance lives as long as the library, so a change stays for all later callers.
NumberSwitches& Switches() {
  static NumberSwitches switches;
  return switches;
}

std::string NStr(double value, int kind, int decimals, bool showZero) {
  // Quantities take the document's own decimals, which may be three.
  if (kind == 0 && decimals == shell::kNstrByKind) decimals = Switches().quantityDecimals;
  return shell::NSTR(value, kind, decimals, showZero, Switches().priceTwoDecimals, false);
}

}  // namespace invpdf
