#include "production/core/prdistc.h"

#include "base/nstr.h"
#include "pdf/list_footer.h"
#include "pdf/propfile.h"
#include "platform/rt/text.h"

namespace production {
namespace {

constexpr double kRow = 4;
constexpr double kLastRowY = 278;

std::string Quantity(double v) { return shell::NSTR(v, 0, shell::kNstrByKind); }
std::string Cost(double v) { return shell::NSTR(v, 1, shell::kNstrByKind); }

}  // namespace

PRDISTC::PRDISTC(ReportEnv env) : pdf::MDPDF(std::nullopt, std::nullopt, env.fontFolder), env_(std::move(env)) {}

void PRDISTC::HEADER(bool) {
  SetFont("Arial", "", 16);
  Cell(0, 8, rt::AllTrim(title_), 0, 1, "C");
  SetFont("Arial", "I", 14);
  Cell(0, 5, "Riepilogo", 0, 1, "C");
  Ln(5);
  SetFont("Times", "B", 10);
  Cell(25, 8, "Codice", 1, 0, "C");
  Cell(75, 8, "Descrizione", 1, 0, "C");
  Cell(10, 8, "U.M.", 1, 0, "C");
  SetX(120);
  Cell(20, 8, "Q.tà", 1, 0, "C");
  Cell(20, 8, "", 1, 0, "C");
  Cell(20, 8, "", 1, 0, "C");
  Cell(20, 8, "Giacenza", 1, 1, "C");
  Ln(-8);
  SetX(140);
  MultiCell(20, 4, "Costo Presunto", 0, "C");
  Ln(-8);
  SetX(160);
  MultiCell(20, 4, "Costo Medio", 0, "C");
  Ln(1);
  SetFont("Times", "", 10);
}

void PRDISTC::Footer() { pdf::ListFooter(*this, env_.logo, env_.dealerFooter, env_.today); }

void PRDISTC::Row(data::DataTable& flat) {
  if (GetY() > kLastRowY) AddPage();
  SetX(10);
  Cell(25, kRow, flat.Text("COMPON"), 0, 0, "R");
  SetX(35);
  MultiCell(77, kRow, rt::RTrim(flat.Text("DESCRIZ")));
  Ln(-kRow);
  SetX(110);
  Cell(10, kRow, flat.Text("UM"), 0, 0, "C");
  Cell(20, kRow, Quantity(flat.Num("QTA")), 0, 0, "R");
  Cell(20, kRow, Cost(flat.Num("COSTO_ULT")), 0, 0, "R");
  Cell(20, kRow, Cost(flat.Num("COSTO_MED")), 0, 0, "R");
  Cell(20, kRow, Quantity(flat.Num("I_GIAC")), 0, 1, "R");
  SetDrawColor(180);
  Cell(190, 0, "", 1, 1);
  SetDrawColor(0);
}

bool PRDISTC::STPDF(const std::string& file, data::DataTable& flat, const std::string& title) {
  title_ = title;
  return pdf::RunReport(*this, file, [&] {
    Open();
    AddPage();
    SetFont("Times", "", 10);
    for (; !flat.Eof(); flat.Skip()) Row(flat);
    Output(file);
  });
}

}  // namespace production
