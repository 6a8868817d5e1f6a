/*
 * Reads a typed number with a dot or comma decimal: normalises to the comma, checks the form, then
 * rewrites it for ParseNumber.
 */
#include "platform/rt/typed_number.h"

#include <algorithm>
#include <regex>

#include "platform/rt/number.h"

namespace rt {

std::string TypedNumberText(std::string_view text) {
  std::string out(text);
  // "1.5" becomes "1,5", but "1.234,5" keeps its grouping dot.
  if (out.find(',') == std::string::npos) std::replace(out.begin(), out.end(), '.', ',');
  return out;
}

std::optional<double> ReadTypedNumber(std::string_view text) {
  static const std::regex kForm(R"(\s*[+-]?(\d+|\d{1,3}(\.\d{3})+)?(,\d*)?\s*)");
  const std::string s = TypedNumberText(text);
  // Each part of the pattern is optional, so "" and "+," match it; the digit test rejects them.
  if (!std::regex_match(s, kForm) || std::none_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::string plain;
  for (const char c : s) {
    if (c == ',') plain += '.';
    else if (c != '.') plain += c;
  }
  return ParseNumber(plain);
}

}  // namespace rt
