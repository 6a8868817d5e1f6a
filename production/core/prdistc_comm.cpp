/*
 * Draws a job order's parts as a table, followed by three total lines. STPDF stores the title
 * first, because HEADER prints it, then hands RunReport a closure that opens the document, draws
 * one Row for each record up to the table's end, adds the totals and outputs the file. Row and the
 * totals watch the height on the page themselves and add a page when it is used up.
 */
#include "production/core/prdistc_comm.h"

#include <algorithm>

#include "pdf/propfile.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "production/core/job_figures.h"

namespace production {
namespace {

constexpr double kPartRow = 4;
constexpr double kPartsLastY = 270;

// Quantities with their three decimals, amounts with two: as the summary.
std::string JobFigure(double v, int decimals) {
  // Str pads to 16 places, so the blanks are trimmed; 12.5 with three decimals prints as "12,500".
  std::string text = rt::AllTrim(rt::Str(v, 16, decimals));
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

}  // namespace

PRDISTC_COMM::PRDISTC_COMM(ReportEnv env) : PRDISTC(std::move(env)) {}

void PRDISTC_COMM::HEADER(bool) {
  SetFont("Arial", "", 16);
  Cell(0, 8, rt::AllTrim(title_), 0, 1, "C");
  SetFont("Arial", "I", 14);
  Cell(0, 5, "Riepilogo", 0, 1, "C");
  Ln(5);
  SetFont("Times", "B", 10);
  Cell(25, 8, "Codice", 1, 0, "C");
  Cell(65, 8, "Descrizione", 1, 0, "C");
  Cell(10, 8, "U.M.", 1, 0, "C");
  const double top = GetY();
  for (const char* caption : {"Q.tà Presunta", "Q.tà Effettiva", "Costo Presunto", "Costo Effettivo"}) {
    const double x = GetX();
    Cell(22, 8, "", 1, 0, "C");
    // Back to the box's top left corner: the caption is drawn over the empty frame, in up to two
    // lines of 4 within its height of 8.
    SetXY(x, top);
    MultiCell(22, 4, caption, 0, "C");
    SetXY(x + 22, top);
  }
  Ln(9);
  SetFont("Times", "", 10);
}

void PRDISTC_COMM::Row(data::DataTable& flat) {
  if (GetY() > kPartsLastY) AddPage();
  SetX(10);
  Cell(25, kPartRow, rt::RTrim(flat.Text("COMPON")), 0, 0, "L");
  SetX(35);
  MultiCell(65, kPartRow, rt::RTrim(flat.Text("DESCRIZ")));
  // MultiCell ends below the description's last line; one row back up puts the figures beside that
  // last line, also when the description wraps.
  Ln(-kPartRow);
  SetX(100);
  Cell(10, kPartRow, flat.Text("UM"), 0, 0, "C");
  Cell(22, kPartRow, JobFigure(flat.Num("QTA"), 3), 0, 0, "R");
  Cell(22, kPartRow, JobFigure(flat.Num("QTAE"), 3), 0, 0, "R");
  Cell(22, kPartRow, JobFigure(StandardCost(flat), 2), 0, 0, "R");
  Cell(22, kPartRow, JobFigure(flat.Num("COSTOE"), 2), 0, 1, "R");
  SetDrawColor(180);
  Cell(188, 0, "", 1, 1);
  SetDrawColor(0);
}

bool PRDISTC_COMM::STPDF(const std::string& file, data::DataTable& flat, const std::string& title,
                         const std::string& standardText, const std::string& effectiveText, double standard,
                         double effective) {
  title_ = title;
  return pdf::RunReport(*this, file, [&] {
    Open();
    AddPage();
    SetFont("Times", "", 10);
    for (; !flat.Eof(); flat.Skip()) Row(flat);
    // Past 270 - 3 x 4 = 258 the totals start on a new page, so that they are not begun at its
    // foot.
    if (GetY() > kPartsLastY - 3 * kPartRow) AddPage();
    Ln(2);
    SetFont("Times", "B", 10);
    // The difference is rounded to cents before it is printed: 120.50 effective less 100.25
    // presumed gives "20,25", and a saving comes out negative.
    const std::pair<const char*, std::string> totals[] = {
        {"Totale presunto", standardText},
        {"Totale effettivo", effectiveText},
        {"Differenza", JobFigure(rt::Round(effective - standard, 2), 2)}};
    for (const auto& [label, text] : totals) {
      SetX(110);
      Cell(66, kPartRow + 1, label, 0, 0, "R");
      Cell(22, kPartRow + 1, text, 0, 1, "R");
    }
    Output(file);
  });
}

}  // namespace production
