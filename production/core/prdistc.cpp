/*
 * Prints the flat list of a product or a job order as a PDF table. Both STPDF forms go through
 * Run, which opens the document, prints one row per record with Row or JobRow, adds the optional
 * closing line and writes the file. HEADER draws the captions, and its column positions must agree
 * with those set in the row methods. The flag jobOrder_ chooses between the two layouts
 * throughout.
 */
#include "production/core/prdistc.h"

#include <cmath>

#include "base/nstr.h"
#include "platform/rt/number.h"
#include "pdf/propfile.h"
#include "platform/rt/text.h"

namespace production {
namespace {

constexpr double kRow = 4;
constexpr double kLastRowY = 278;
// The job-order table is 277 wide against 190 for a product's, on a page with less height, so its
// rows stop earlier.
constexpr double kLastJobRowY = 191;

// A job order's total as its line prints it: two decimals, zero shown.
std::string Total(double v) { return shell::NSTR(v, 1, 2, true); }

}  // namespace

PRDISTC::PRDISTC(ReportEnv env, bool jobOrder) : BomReport(std::move(env), jobOrder), jobOrder_(jobOrder) {}

void PRDISTC::HEADER(bool) {
  TitleLines("Riepilogo");
  SetFont("Times", "B", 10);
  Cell(25, 8, "Codice", 1, 0, "C");
  Cell(jobOrder_ ? 97 : 75, 8, "Descrizione", 1, 0, "C");
  Cell(10, 8, "U.M.", 1, 0, "C");
  if (jobOrder_) {
    // The code, description and unit columns, 25 + 97 + 10 from the margin at 10, end at 142. The
    // two group captions of 65 and 80 span the columns beneath them: 20 + 20 + 25 and 25 + 25 +
    // 30.
    SetX(142);
    Cell(65, 4, "COSTI PRESUNTI", 1, 0, "C");
    Cell(80, 4, "COSTI EFFETTIVI", 1, 1, "C");
    SetX(142);
    for (const auto& [caption, width] : {std::pair{"Q.tà", 20}, {"Costo U.", 20}, {"Totale", 25}, {"Q.tà", 25},
                                         {"Costo M.", 25}}) {
      Cell(width, 4, caption, 1, 0, "C");
    }
    Cell(30, 4, "Totale", 1, 1, "C");
  } else {
    SetX(120);
    Cell(20, 8, "Q.tà", 1, 0, "C");
    // These two boxes are drawn empty; their two-line captions are laid over them below, after
    // moving back up by the header's height of 8.
    Cell(20, 8, "", 1, 0, "C");
    Cell(20, 8, "", 1, 0, "C");
    Cell(20, 8, "Giacenza", 1, 1, "C");
    Ln(-8);
    SetX(140);
    MultiCell(20, 4, "Costo Presunto", 0, "C");
    Ln(-8);
    SetX(160);
    MultiCell(20, 4, "Costo Medio", 0, "C");
  }
  Ln(1);
  SetFont("Times", "", 10);
}

void PRDISTC::Row(data::DataTable& flat) {
  // Tested before anything is printed, so that a row does not start below the limit.
  if (GetY() > kLastRowY) AddPage();
  SetX(10);
  Cell(25, kRow, flat.Text("COMPON"), 0, 0, "R");
  SetX(35);
  MultiCell(77, kRow, rt::RTrim(flat.Text("DESCRIZ")));
  // MultiCell ends below its last line, so going up one row puts the other columns level with that
  // line: a description of three lines has its figures beside the third.
  Ln(-kRow);
  SetX(110);
  Cell(10, kRow, flat.Text("UM"), 0, 0, "C");
  Cell(20, kRow, ReportQuantity(flat.Num("QTA")), 0, 0, "R");
  Cell(20, kRow, ReportCost(flat.Num("COSTO_ULT")), 0, 0, "R");
  Cell(20, kRow, ReportCost(flat.Num("COSTO_MED")), 0, 0, "R");
  Cell(20, kRow, ReportQuantity(flat.Num("I_GIAC")), 0, 1, "R");
  SetDrawColor(180);
  Cell(190, 0, "", 1, 1);
  SetDrawColor(0);
}

void PRDISTC::JobRow(data::DataTable& parts) {
  if (GetY() > kLastJobRowY) AddPage();
  const double qta = parts.Num("QTA");
  const double cost = parts.Num("COSTO_ULT");
  const double presumed = qta * cost;
  SetX(10);
  Cell(25, kRow, parts.Text("COMPON"), 0, 0, "R");
  SetX(35);
  MultiCell(99, kRow, rt::RTrim(parts.Text("DESCRIZ")));
  Ln(-kRow);
  SetX(132);
  Cell(10, kRow, parts.Text("UM"), 0, 0, "C");
  Cell(20, kRow, ReportQuantity(qta), 0, 0, "R");
  Cell(20, kRow, ReportCost(cost), 0, 0, "R");
  Cell(25, kRow, ReportCost(presumed), 0, 0, "R");
  const double qtae = parts.Num("QTAE");
  // The test also guards the division: a COSTOE of 50 over a QTAE of 4 prints a unit cost of 12.5.
  if (qtae > 0) {
    const double costoe = parts.Num("COSTOE");
    const double unit = costoe / qtae;
    // Each marker column is 5 wide, and the font is put back for the figure after it. With the
    // figures the columns make 20 + 5 + 20 + 5 + 25 + 5 = 80, the width of the blank cell used
    // when nothing was charged.
    const auto marker = [this](double before, double after, int ln) {
      SetFont("Times", "B", 12);
      Cell(5, kRow, shell::PIUMENO(before, after), 0, ln, "C");
      SetFont("Times", "", 10);
    };
    Cell(20, kRow, ReportQuantity(qtae), 0, 0, "R");
    marker(qta, qtae, 0);
    Cell(20, kRow, ReportCost(unit), 0, 0, "R");
    marker(cost, unit, 0);
    Cell(25, kRow, ReportQuantity(costoe), 0, 0, "R");
    marker(presumed, costoe, 1);
  } else {
    Cell(80, kRow, "", 0, 1);
  }
  SetDrawColor(180);
  Cell(277, 0, "", 1, 1);
  SetDrawColor(0);
}

void PRDISTC::Totals(double presumed, double effective) {
  Cell(0, 0, "", 1, 1);
  // Rounding keeps a tiny floating-point rest from printing as a difference. The word carries the
  // sign: 100 presumed and 120 effective print "Maggior" with 20.
  const double difference = rt::Round(effective - presumed, 5);
  SetFont("Times", "B", 10);
  if (difference == 0) {
    SetX(127);
  } else {
    Cell(132, 4, std::string(difference > 0 ? "Maggior" : "Minor") + " costo commessa :  € " + ReportCost(std::fabs(difference)),
         0, 0, "L");
  }
  Cell(65, 4, "Totale costi presunti : € " + Total(presumed), 0, 0, "R");
  Cell(75, 4, "Totale costi effettivi : € " + Total(effective), 0, 1, "R");
}

bool PRDISTC::Run(const std::string& file, data::DataTable& table, const std::string& title,
                  const std::function<void()>& closing) {
  title_ = title;
  return pdf::RunReport(*this, file, [&] {
    Open();
    AddPage();
    SetFont("Times", "", 10);
    // Printing starts at the table's current record, so the caller must set order, scope and
    // position first. A table already at its end gives a page without rows.
    for (; !table.Eof(); table.Skip()) jobOrder_ ? JobRow(table) : Row(table);
    if (closing) closing();
    Output(file);
  });
}

bool PRDISTC::STPDF(const std::string& file, data::DataTable& flat, const std::string& title) {
  return Run(file, flat, title, {});
}

bool PRDISTC::STPDF(const std::string& file, data::DataTable& parts, const std::string& title, double presumed,
                    double effective) {
  // The closing line holds both totals by reference, so it has to run before this call returns.
  return Run(file, parts, title, [&] { Totals(presumed, effective); });
}

}  // namespace production
