#include "pdf/list_footer.h"

namespace pdf {

void ListFooter(MDPDF& pdf, const std::string& logo, const std::string& dealerLine, const rt::Date& today) {
  pdf.Line(10, 285, 200, 285);
  pdf.SetY(285);
  pdf.SetFont("Arial", "I", 8);
  const double w = pdf.GetStringWidth(dealerLine);
  pdf.Image(logo, (205 - w) / 2, 285.3, 4, 3.7);
  pdf.SetX((205 - w) / 2 + 5);
  pdf.Cell(w, 5, dealerLine, 0, 0);
  pdf.SetFont("Arial", "", 8);
  pdf.SetX(165);
  pdf.Cell(0, 5, "Data: " + rt::DTOC(today) + "     -     Pag. " + std::to_string(pdf.PageNo()), 0, 1, "R");
}

}  // namespace pdf
