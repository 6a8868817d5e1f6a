/*
 * Turns seven INI texts into the fixed 14-element layout array. PARADOC reads the values and
 * LayoutFromValues does all the conversion, so the latter can be used without an INI file. Meaning
 * rests on position alone, both in the seven inputs and in the 14 outputs.
 */
#include "documents/print/paradoc.h"

#include "base/rwvalini.h"
#include "base/strhelp.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace documents {

namespace {

// The leading number of a text as the writer reads it back ("40" of "40 ").
std::string NumberText(const std::string& text) {
  const double v = rt::Val(text);
  std::string out = rt::FormatFixed(v, 4);
  // Stops at the dot, so zeros of the whole part survive: "12.5000" becomes "12.5" and "40.0000"
  // becomes "40", not "4".
  while (out.find('.') != std::string::npos && (out.back() == '0' || out.back() == '.')) {
    const bool dot = out.back() == '.';
    out.pop_back();
    if (dot) break;
  }
  return out;
}

// "W x H": the numbers before and after the first lower-case "x"; a part
// that is missing reads 0.
std::pair<std::string, std::string> Pair(const std::string& text) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return {NumberText(text), "0"};
  return {NumberText(text.substr(0, x)), NumberText(text.substr(x + 1))};
}

std::string CrLf(const std::string& text) { return rt::StrTran(rt::AllTrim(text), "[CR]", "\r\n"); }

}  // namespace

LayoutArray LayoutFromValues(const std::array<std::string, 7>& v) {
  // Elements 0 to 6 are overwritten below; 7 to 13 keep these defaults when there is no
  // advertising text.
  LayoutArray a{"P", "0", "0", "U", "12", "0", "", "", "0", "0", "0", "0", "", ""};
  a[0] = rt::Lower(v[0]);
  if (a[0].empty()) a[0] = "p";
  std::tie(a[1], a[2]) = Pair(v[1]);
  a[3] = v[2];
  std::tie(a[4], a[5]) = Pair(v[3]);
  a[6] = CrLf(v[4]);
  if (!v[5].empty()) {
    a[7] = CrLf(v[5]);
    const auto pieces = shell::SUBPAR(v[6], ",");
    auto piece = [&](size_t i) { return i < pieces.size() ? rt::AllTrim(pieces[i]) : std::string(); };
    // "10,20,30,40,Arial,B" gives elements 8 to 11 the four numbers, 12 "Arial" and 13 "B".
    for (size_t i = 0; i < 4; ++i) a[8 + i] = NumberText(piece(i));
    a[12] = piece(4);
    a[13] = piece(5);
  }
  return a;
}

LayoutArray PARADOC() {
  // The order of the keys must match the indexes used in LayoutFromValues.
  const auto read = shell::RWVALINI(false, true,
                                    {{"Doc", "Lay", {}},
                                     {"Doc", "Logo", {}},
                                     {"Doc", "PRag", {}},
                                     {"Doc", "ChRag", {}},
                                     {"Doc", "ANote", {}},
                                     {"Doc", "TPub1", {}},
                                     {"Doc", "TPub2", {}}});
  std::array<std::string, 7> values;
  for (size_t i = 0; i < values.size() && i < read.size(); ++i) values[i] = read[i];
  return LayoutFromValues(values);
}

}  // namespace documents
