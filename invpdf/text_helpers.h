// Text helpers of the invoice library: a text cut into rows of a printed
// width, a list of texts fitted into a box by shrinking the font, and the
// Italian number text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace invpdf {

// The rows of `text` in `widthMm` at the font's size, as the writer's row
// cutter makes them (without tags). An empty text gives no rows.
std::vector<std::string> CutStr2(std::string_view text, double widthMm, std::string_view family,
                                 std::string_view style, double size, const std::string& fontFolder);

struct Fitted {
  std::vector<std::string> lines;
  double size = 0;
  double lineHeight = 0;
};

// The texts cut into rows of `width` and the font shrunk until the rows fit
// `height`: by 0.8 while fewer than half fit, by 0.9 while fewer than nine in
// ten, else by the share that fits. The font never drops below 1 point, so a
// box too small for any text still ends (the rows then overflow it).
Fitted FormStr(const std::vector<std::string>& texts, double width, double height, std::string_view family,
               std::string_view style, double size, double lineHeight, const std::string& fontFolder);

// The library-wide switches of the number text, set by InitPF and by every
// drawing: prices with two decimals, the decimals of quantities (0-3).
struct NumberSwitches {
  bool priceTwoDecimals = false;
  int quantityDecimals = 0;
};
NumberSwitches& Switches();

// The program's number text (NSTR) with the library-wide switches.
std::string NStr(double value, int kind, int decimals, bool showZero);

}  // namespace invpdf
