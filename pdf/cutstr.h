// CUTSTR: a text cut into rows that each fit a printed width in a core font.
#ifndef ZUBO_PDF_CUTSTR_H_
#define ZUBO_PDF_CUTSTR_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pdf {

// One row: its text and its tag (the caller's tag on the first row only).
using CutRow = std::pair<std::string, std::string>;

// Cuts `text` (UTF-8) into rows no wider than `widthMm` millimetres in the
// font `family`/`style` at `sizePt` points, measured with the width tables of
// `fontFolder` (empty: the current folder). Words are kept whole where they
// fit; runs of blanks collapse; a carriage return ends a row when the rest of
// its paragraph fits on one. A word wider than the width is cut where it
// overflows, and every row holds at least one character, so a width narrower
// than any character still ends. An empty text gives no rows.
std::vector<CutRow> CUTSTR(std::string_view text, double widthMm, std::string_view family,
                           std::string_view style, double sizePt, std::string_view firstTag,
                           const std::string& fontFolder = "");

}  // namespace pdf

#endif  // ZUBO_PDF_CUTSTR_H_
