#include "pdf/list_footer.h"

namespace pdf {
namespace {

// The footer on a page whose rule stands at `y` from 10 to `ruleEnd`, with
// the logo and dealer line centred on `span` and the date and page number
// from `dateX` to the right margin.
void FooterAt(MDPDF& pdf, const std::string& logo, const std::string& dealerLine, const rt::Date& today, double y,
              double ruleEnd, double span, double dateX) {
  pdf.Line(10, y, ruleEnd, y);
  pdf.SetY(y);
  pdf.SetFont("Arial", "I", 8);
  const double w = pdf.GetStringWidth(dealerLine);
  pdf.Image(logo, (span - w) / 2, y + 0.3, 4, 3.7);
  pdf.SetX((span - w) / 2 + 5);
  pdf.Cell(w, 5, dealerLine, 0, 0);
  pdf.SetFont("Arial", "", 8);
  pdf.SetX(dateX);
  pdf.Cell(0, 5, "Data: " + rt::DTOC(today) + "     -     Pag. " + std::to_string(pdf.PageNo()), 0, 1, "R");
}

}  // namespace

void ListFooter(MDPDF& pdf, const std::string& logo, const std::string& dealerLine, const rt::Date& today) {
  FooterAt(pdf, logo, dealerLine, today, 285, 200, 205, 165);
}

void LandscapeListFooter(MDPDF& pdf, const std::string& logo, const std::string& dealerLine, const rt::Date& today) {
  FooterAt(pdf, logo, dealerLine, today, 198, 290, 290, 250);
}

}  // namespace pdf
