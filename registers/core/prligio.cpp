/*
 * Draws the journal book as a PDF, one table row at a time, and reports how far the print got.
 * STPDF stores the page offset and runs the drawing inside pdf::RunReport. HEADER and Footer build
 * the page texts from env_ and offset_, so the offset has to be set before the first page opens.
 * TakeLatest folds each printed row into the result.
 */
#include "registers/core/prligio.h"

#include "journal/core/journal_list_logic.h"
#include "pdf/propfile.h"
#include "platform/rt/text.h"
#include "registers/core/worktables.h"

namespace registers {

void TakeLatest(ReportResult* r, const rt::Date& date, const std::string& number) {
  // A row without a date changes nothing, whatever its number. With 31 March and 120 recorded, a
  // row of 31 March numbered 121 replaces both, while 30 March numbered 500 is ignored.
  if (date.IsEmpty()) return;
  // The date leads: numbers need not follow the dates (a journal printed
  // without renumbering), and the recorded date protects every entry printed.
  if (r->date.IsEmpty() || date > r->date || (date == r->date && NumberOf(number) > NumberOf(r->number))) {
    r->date = date;
    r->number = number;
  }
}

PRLIGIO::PRLIGIO(ReportEnv env) : pdf::MDPDF("L", std::nullopt, env.fontFolder), env_(std::move(env)) {}

void PRLIGIO::HEADER(bool) {
  SetFont("Arial", "", 18);
  Cell(0, 8, "Libro Giornale", 0, 1, "C");
  SetFont("Arial", "I", 12);
  Cell(0, 8, env_.companyName + "   -    P. iva " + env_.companyVat, 0, 1, "C");
  SetFont("Times", "B", 8);
  Cell(15, 8, "n°", 1, 0, "C");
  Cell(27, 4, "Protocollo", 1, 0, "C");
  Cell(91, 8, "Causale", 1, 0, "C");
  Cell(27, 4, "Documento", 1, 0, "C");
  Cell(80, 4, "Subconto", 1, 0, "C");
  Cell(20, 8, "Dare", 1, 0, "C");
  Cell(20, 8, "Avere", 1, 0, "C");
  // Drops halfway down the 8-high frames: the second band fills the split columns (14 + 13 = 27)
  // and steps over the others with empty cells.
  Ln(4);
  Cell(15, 4, "", 0, 0, "C");
  Cell(14, 4, "n°", 1, 0, "C");
  Cell(13, 4, "Data", 1, 0, "C");
  Cell(91, 4, "", 0, 0, "C");
  Cell(14, 4, "n°", 1, 0, "C");
  Cell(13, 4, "Data", 1, 0, "C");
  Cell(65, 4, "Descrizione", 1, 0, "C");
  Cell(15, 4, "Codice", 1, 1, "C");
}

void PRLIGIO::Footer() {
  Line(10, 198, 290, 198);
  SetY(198);
  SetFont("Arial", "I", 8);
  Image(env_.logo, 115, 198.3, 4, 3.7);
  SetX(120);
  Cell(65, 5, kCreditLine, 0, 0);
  Cell(105, 5, "Libro Giornale Anno " + env_.workingYear + "     Pag. n° " + std::to_string(PageNo() + offset_), 0, 0,
       "R");
}

ReportResult PRLIGIO::STPDF(const std::string& file, db::DbServer& book, int pageOffset) {
  offset_ = pageOffset;
  ReportResult r;
  r.written = pdf::RunReport(*this, file, [&] {
    Open();
    AddPage();
    for (; !book.Eof(); book.Skip()) {
      auto T = [&](const char* f) { return journal::HeaderText(book, f); };
      const rt::Date date = DateField(book, "DATAPROT");
      Cell(15, 4, rt::AllTrim(T("NOPER")), 0, 0, "R");
      Cell(14, 4, rt::AllTrim(T("NPROT")), 0, 0, "R");
      Cell(13, 4, DateText(date), 0, 0, "C");
      Cell(91, 4, rt::RTrim(T("CAUSALE")), 0, 0);
      Cell(14, 4, rt::AllTrim(T("NUMDOC")), 0, 0, "R");
      Cell(13, 4, DateText(DateField(book, "DATADOC")), 0, 0, "C");
      Cell(65, 4, rt::RTrim(T("DESCON")), 0, 0);
      Cell(15, 4, rt::RTrim(T("CONTO")), 0, 0);
      Cell(20, 4, Amount(journal::HeaderNum(book, "DARE")), 0, 0, "R");
      Cell(20, 4, Amount(journal::HeaderNum(book, "AVERE")), 0, 1, "R");
      SetDrawColor(180);
      Cell(280, 0, "", 1, 1);
      // Black returns before a possible page change, or the next page's heading frames would be
      // drawn in grey.
      SetDrawColor(0);
      // A row starting at 190 ends at 194, still above the footer rule at 198.
      if (GetY() > 190) AddPage();
      TakeLatest(&r, date, T("NPROT"));
    }
    r.page = PageNo() + offset_;
    Output(file);
  });
  if (!r.written) r.page = 0;
  return r;
}

}  // namespace registers
