/*
 * Draws a VAT register as a PDF, closing each period's rows with a summary block and ending with
 * the annual one. STPDF walks the register rows, which must come grouped by ascending period code,
 * and calls RIEPIVA whenever the code changes. A map of the summary's periods tracks which blocks
 * are still to be drawn, so periods without rows get theirs in sequence. HEADER, Footer and
 * RIEPIVA share title_, set before the first page opens.
 */
#include "registers/core/prriva.h"

#include <map>

#include "journal/core/journal_list_logic.h"
#include "pdf/propfile.h"
#include "platform/rt/text.h"
#include "registers/core/worktables.h"

namespace registers {

using journal::HeaderNum;
using journal::HeaderText;

PRRIVA::PRRIVA(ReportEnv env) : pdf::MDPDF("L", std::nullopt, env.fontFolder), env_(std::move(env)) {}

void PRRIVA::HEADER(bool) {
  SetFont("Arial", "", 18);
  Cell(0, 8, "Registro I.v.a. " + title_, 0, 1, "C");
  SetFont("Arial", "I", 12);
  Cell(0, 8, env_.companyName + "   -    P. iva " + env_.companyVat, 0, 1, "C");
  SetFont("Times", "B", 8);
  Cell(27, 4, "Protocollo", 1, 0, "C");
  Cell(75, 8, "Causale", 1, 0, "C");
  Cell(27, 4, "Documento", 1, 0, "C");
  Cell(77, 8, "Descrizione Subconto", 1, 0, "C");
  Cell(20, 8, "Importo", 1, 0, "C");
  Cell(20, 8, "Imponibile", 1, 0, "C");
  Cell(20, 8, "Imposta", 1, 0, "C");
  Cell(12, 8, "", 1, 0, "C");
  // Returns to the left edge of the empty frame just drawn: margin 10 plus 266 of columns is 276.
  // The wrapped label goes inside it without a border, and Ln(-4) then climbs back to the
  // heading's second band.
  SetX(276);
  MultiCell(12, 4, "Codice I.v.a.", 0, "C");
  Ln(-4);
  Cell(14, 4, "n°", 1, 0, "C");
  Cell(13, 4, "Data", 1, 0, "C");
  Cell(75, 4, "", 0, 0, "C");
  Cell(14, 4, "n°", 1, 0, "C");
  Cell(13, 4, "Data", 1, 0, "C");
  Ln(6);
}

void PRRIVA::Footer() {
  Line(10, 198, 290, 198);
  SetY(198);
  SetFont("Arial", "I", 8);
  Image(env_.logo, 115, 198.3, 4, 3.7);
  SetX(120);
  Cell(70, 5, kCreditLine, 0, 0);
  Cell(100, 5,
       "Registro I.v.a. " + title_ + " Anno " + env_.workingYear + "     Pag. n° " + std::to_string(PageNo() + offset_),
       0, 0, "R");
}

// Closes a row of borderless cells with the box's left and right edges (10 + 229 = 239), then
// moves down. The cells before it must leave the cursor on their own row (ln 0), or the edges land
// one row too low.
void PRRIVA::SideRules() {
  const double y = GetY();
  Line(10, y, 10, y + 4);
  Line(239, y, 239, y + 4);
  Ln(4);
}

void PRRIVA::RIEPIVA(db::DbServer& summary, const std::string& code, const std::string& periodTitle) {
  // Equal top and bottom scopes limit the table to one code, and GoTop enters that range. The
  // scope stays set on return, so a caller that needs the whole table has to clear it.
  summary.OrderScope(db::DbServer::kTop, db::Value(code));
  summary.OrderScope(db::DbServer::kBottom, db::Value(code));
  summary.GoTop();
  // Only the annual block is dropped when it has no rows; a period without any still gets its
  // heading and zero totals.
  if (code == "A" && summary.Eof()) return;
  Ln(2);
  Cell(229, 4, "Riepilogo I.V.A. " + periodTitle, 1, 1, "C");
  // The limit is 186, not 190, because the column heading is 8 high: it ends at 194, as a 4-high
  // row starting at 190 does.
  Check(186);
  MultiCell(12, 4, "Codice I.v.a.", 0, "C");
  // The label wrapped to two lines of 4, so this goes back to its top to draw the frame around it
  // and the other headings beside it.
  Ln(-8);
  Cell(12, 8, "", 1, 0);
  Cell(80, 8, "Descrizione", 1, 0, "C");
  Cell(12, 8, "Aliquota", 1, 0, "C");
  Cell(25, 8, "Importo", 1, 0, "C");
  Cell(25, 8, "Imponibile", 1, 0, "C");
  Cell(25, 8, "Imposta", 1, 0, "C");
  Cell(50, 4, "Iva non detraibile", 1, 1, "C");
  // Skips the full-height headings, 12 + 80 + 12 + 3 × 25 = 179, to split the last one into two
  // columns of 25.
  Cell(179, 4, "", 0, 0);
  Cell(25, 4, "Imponibile", 1, 0, "C");
  Cell(25, 4, "Imposta", 1, 1, "C");
  Check(190);
  double total = 0, taxable = 0, vat = 0, taxableNd = 0, vatNd = 0;
  for (; !summary.Eof(); summary.Skip()) {
    Cell(12, 4, rt::RTrim(HeaderText(summary, "COD_IVA")), 1, 0);
    Cell(80, 4, rt::RTrim(HeaderText(summary, "DESCRIZ")), 1, 0);
    Cell(12, 4, std::to_string(static_cast<long>(HeaderNum(summary, "ALIQUOTA"))), 1, 0, "R");
    Cell(25, 4, Amount(HeaderNum(summary, "IMPORTO")), 1, 0, "R");
    Cell(25, 4, Amount(HeaderNum(summary, "IMPONIBILE")), 1, 0, "R");
    Cell(25, 4, Amount(HeaderNum(summary, "IMPOSTA")), 1, 0, "R");
    Cell(25, 4, Amount(HeaderNum(summary, "IMPONIND")), 1, 0, "R");
    Cell(25, 4, Amount(HeaderNum(summary, "IMPOSTND")), 1, 1, "R");
    total += HeaderNum(summary, "IMPORTO");
    taxable += HeaderNum(summary, "IMPONIBILE");
    vat += HeaderNum(summary, "IMPOSTA");
    taxableNd += HeaderNum(summary, "IMPONIND");
    vatNd += HeaderNum(summary, "IMPOSTND");
    Check(190);
  }
  Check(190);
  Cell(104, 4, "Totale   ", 0, 0, "R");
  for (double v : {total, taxable, vat, taxableNd, vatNd}) Cell(25, 4, Amount(v), 0, 0, "R");
  SideRules();
  Check(190);
  Cell(60, 4, "Totale I.v.a. " + title_ + " " + periodTitle + "  € ", 0, 0);
  Cell(32, 4, Amount(vat), 0, 0, "R");
  SideRules();
  // The settlement lines follow the sales register alone: the public
  // administration's register has its settlement in the sales one.
  if (title_ == "Vendite" && code != "A") {
    // Underlines the amount column of the row above; the zero-height cell leaves the vertical
    // position unchanged.
    auto rule = [&] {
      SetX(72);
      Cell(30, 0, "", 1, 1);
    };
    // Checks room for two rows, the blank one and the label after it, so that a page break cannot
    // part them.
    auto empty = [&] {
      Check(186);
      Cell(0, 4, "", 0, 0);
      SideRules();
    };
    rule();
    empty();
    Cell(62, 4, "Totale I.v.a. Acquisti " + periodTitle + "  € ", 0, 0);
    SideRules();
    rule();
    empty();
    Cell(62, 4, "I.v.a. a debito / credito dal periodo precedente  €", 0, 0);
    SideRules();
    rule();
    empty();
    Cell(62, 4, "I.v.a. da versare  €", 0, 0);
    Cell(52, 4, "Versamento  €", 0, 0, "R");
    Cell(40, 4, "in data", 0, 0, "R");
    Cell(40, 4, "Cod. Banca", 0, 0, "R");
    SideRules();
  }
  Cell(229, 0, "", 1, 1);
  Check(190);
}

ReportResult PRRIVA::STPDF(const std::string& file, db::DbServer& rows, db::DbServer& summary,
                           const std::string& title, int pageOffset) {
  title_ = title;
  offset_ = pageOffset;
  ReportResult r;
  r.written = pdf::RunReport(*this, file, [&] {
    Open();
    AddPage();
    // The periods the summary closes: those of the rows printed and those
    // whose end the span reached without a row of theirs, each drawn in
    // its place among the rows' periods.
    std::map<std::string, std::string> periods;
    // Removes any scope left on the summary, so that every period is seen.
    summary.ClearScope();
    summary.GoTop();
    const bool blocks = !summary.Eof();  // the summary closes a period or the year
    for (; !summary.Eof(); summary.Skip()) {
      const std::string ntri = HeaderText(summary, "NTRI");
      // Several VAT codes share a period; emplace keeps one entry for each. Codes are padded to
      // two characters, so the map's text order is the calendar's: " 2" comes before "10".
      if (rt::AllTrim(ntri) != "A") periods.emplace(ntri, rt::RTrim(HeaderText(summary, "TRI")));
    }
    const auto closeBefore = [&](const std::string& code) {
      while (!periods.empty() && periods.begin()->first < code) {
        RIEPIVA(summary, periods.begin()->first, periods.begin()->second);
        // Erased only after the block is drawn, since RIEPIVA receives references into this entry.
        periods.erase(periods.begin());
      }
    };
    const bool none = rows.Eof();
    std::string code = none ? std::string() : HeaderText(rows, "NTRI");
    std::string periodTitle;
    if (!none) {
      closeBefore(code);
      // A period whose entries have no VAT-coded lines is absent from the summary, so its title
      // comes from the row.
      periodTitle = periods.count(code) ? periods[code] : rt::RTrim(HeaderText(rows, "TRI"));
    }
    for (; !rows.Eof(); rows.Skip()) {
      if (HeaderText(rows, "NTRI") != code) {
        RIEPIVA(summary, code, periodTitle);
        // Without this, closeBefore would draw the finished period again. With rows in " 1" and "
        // 3" and a summary that also holds " 2", the blocks come out as 1, 2, 3.
        periods.erase(code);
        code = HeaderText(rows, "NTRI");
        closeBefore(code);
        periodTitle = HeaderText(rows, "TRI");
      }
      const rt::Date date = DateField(rows, "DATAPROT");
      Cell(14, 4, rt::AllTrim(HeaderText(rows, "NUMPROT")), 0, 0, "R");
      Cell(13, 4, DateText(date), 0, 0, "C");
      Cell(75, 4, rt::RTrim(HeaderText(rows, "CAUSALE")), 0, 0);
      Cell(14, 4, rt::AllTrim(HeaderText(rows, "NUMDOC")), 0, 0, "R");
      Cell(13, 4, DateText(DateField(rows, "DATADOC")), 0, 0, "C");
      Cell(77, 4, rt::RTrim(HeaderText(rows, "DESCON")), 0, 0);
      Cell(20, 4, Amount(HeaderNum(rows, "IMPORTO")), 0, 0, "R");
      Cell(20, 4, Amount(HeaderNum(rows, "IMPONIBILE")), 0, 0, "R");
      Cell(20, 4, Amount(HeaderNum(rows, "IMPOSTA")), 0, 0, "R");
      Cell(20, 4, rt::RTrim(HeaderText(rows, "COD_IVA")), 0, 1);
      SetDrawColor(180);
      Cell(278, 0, "", 1, 1);
      SetDrawColor(0);
      Check(190);
      TakeLatest(&r, date, HeaderText(rows, "NUMPROT"));
    }
    // An empty register still closes its blank period, unless the summary
    // closes periods or the year of its own.
    if (!none || !blocks) {
      RIEPIVA(summary, code, periodTitle);
      periods.erase(code);
    }
    // What remains are periods after the last printed row, or all of them when the register has no
    // rows.
    for (const auto& [later, title] : periods) RIEPIVA(summary, later, title);
    RIEPIVA(summary, "A", "Annuale");
    r.page = PageNo() + offset_;
    Output(file);
  });
  // A failed write reports page 0, but date and number keep what the rows reached, so written must
  // be checked first.
  if (!r.written) r.page = 0;
  return r;
}

}  // namespace registers
