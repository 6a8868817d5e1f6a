/*
 * Lays out two PDF prints on one column grid: the credits report and the slip of the open sale.
 * Each STPDF first stores what its HEADER prints, then walks its table with Skip(1) from the
 * current record to the end, so the caller must position the table beforehand. For each record an
 * amount is worked out and handed to LineRows, which wraps the description and places the figures.
 * The credits report also carries running totals per level and closes them when a key changes; the
 * slip prints a total it was given.
 */
#include "till/prcredc.h"

#include <vector>

#include "base/globals.h"
#include "base/nstr.h"
#include "pdf/cutstr.h"
#include "pdf/propfile.h"
#include "platform/rt/text.h"
#include "till/crediti_logic.h"

namespace till {
namespace {

bool Discounts() { return shell::Glob().settings.sconti; }

std::string Qty(double v) { return shell::NSTR(v, 0, 9); }
std::string Price(double v) { return shell::NSTR(v, 1, 9); }
std::string Amount(double v) { return shell::NSTR(v, 1, 2); }

// The column headings of the line grid.
void Headings(pdf::MDPDF& pdf, const char* codeCaption) {
  pdf.SetFont("Times", "", 10);
  pdf.Cell(25, 4, codeCaption, 1, 0, "C");
  pdf.Cell(DescriptionWidth(), 4, "Descrizione", 1, 0, "C");
  pdf.Cell(10, 4, "U.M.", 1, 0, "C");
  pdf.Cell(15, 4, "Q.tà", 1, 0, "C");
  pdf.Cell(20, 4, "Costo U.", 1, 0, "C");
  // The first letter of the caption tells the two prints apart: "Codice" from the slip gives
  // "Sconto %", "Articolo" from the credits report gives "Sconto".
  if (Discounts()) pdf.Cell(20, 4, codeCaption[0] == 'C' ? "Sconto %" : "Sconto", 1, 0, "C");
  pdf.Cell(20, 4, "Costo T.", 1, 1, "C");
}

// One record's rows: the description cut to its column, the code on the
// first row, the numbers on the last.
void LineRows(pdf::MDPDF& pdf, const std::string& fontFolder, const std::string& code, const std::string& description,
              const std::string& unit, double qty, double price, const std::string& discount, double amount) {
  std::vector<pdf::CutRow> parts =
      pdf::CUTSTR(rt::AllTrim(description), DescriptionWidth(), "times", "", 9, code, fontFolder);
  // A description that yields no rows still needs one, or the record's code, quantity and amounts
  // would not be printed at all.
  if (parts.empty()) parts.push_back({"", code});
  for (size_t i = 0; i < parts.size(); ++i) {
    pdf.Cell(25, 4, rt::AllTrim(parts[i].second), 0, 0, "R");
    // Rows before the last hold just code and description and end the line. A description cut in
    // three therefore prints its figures beside the third part.
    if (i + 1 < parts.size()) {
      pdf.Cell(DescriptionWidth(), 4, parts[i].first, 0, 1);
      continue;
    }
    pdf.Cell(DescriptionWidth(), 4, parts[i].first);
    pdf.Cell(10, 4, unit, 0, 0, "C");
    pdf.Cell(15, 4, Qty(qty), 0, 0, "R");
    pdf.Cell(20, 4, Price(price), 0, 0, "R");
    if (Discounts()) pdf.Cell(20, 4, discount, 0, 0, "R");
    pdf.Cell(20, 4, Amount(amount), 0, 1, "R");
  }
  pdf.SetDrawColor(180);
  // A bordered cell of zero height draws a rule across the page, here in grey; the draw colour
  // goes back to black for the frames that follow.
  pdf.Cell(0, 0, "", 1, 1);
  pdf.SetDrawColor(0);
}

}  // namespace

// The 20 units given up here are those of the discount column, so the grid stays 190 wide:
// 25+80+10+15+20+20+20 with discounts, 25+100+10+15+20+20 without. The total rows (165+25 and
// 160+30) rely on that sum.
double DescriptionWidth() { return Discounts() ? 80 : 100; }

// The base class is built before env_, so the font folder is read before env is moved from.
PRCREDC::PRCREDC(registry::ReportEnv env) : MDPDF(std::nullopt, std::nullopt, env.fontFolder), env_(std::move(env)) {}

void PRCREDC::Footer() { registry::RegistryFooter(*this, env_); }

void PRCREDC::HEADER(bool) {
  SetFont("Arial", "BI", 20);
  Cell(0, 10, shell::Glob().companyName, 0, 1, "C");
  SetFont("Arial", "BI", 14);
  Cell(0, 6, "Credito al dettaglio", 0, 1, "C");
  SetFont("Arial", "BI", 10);
  Cell(0, 6, "dal:  " + from_ + "    al:  " + to_, 0, 1, "C");
  Ln(5);
  Headings(*this, "Articolo");
}

bool PRCREDC::STPDF(const std::string& file, CRECORR& t, int levels, const std::string& from, const std::string& to) {
  from_ = from;
  to_ = to;
  return pdf::RunReport(*this, file, [&] {
    Open();
    AddPage();
    // Level keys, totals and changed marks: customer (two levels), sale.
    struct Level {
      std::string key;
      bool changed = false;
      double total = 0;
      bool customer = false;
    };
    // Outermost level first: the loops below depend on the sale being the last element and the
    // customer, when present, the first.
    std::vector<Level> level;
    if (levels == 2) level.push_back({"", false, 0, true});
    level.push_back({});
    double grand = 0;
    int headings = 0;
    std::string customerName;
    auto saleTotal = [&](double total) {
      Cell(0, 0, "", 1, 1);
      Cell(165, 4, "Totale \x80   ", 0, 0, "R");
      Cell(25, 4, Amount(total), 0, 1, "R");
    };
    for (; !t.Eof(); t.Skip(1)) {
      const std::string keys[] = {t.CLIENTE(), rt::DTOC(t.DATA()) + "   ora: " + t.ORA()};
      auto keyOf = [&](const Level& l) { return l.customer ? keys[0] : keys[1]; };
      // A change at one level marks every level inside it. Two customers with sales at the same
      // date and time thus still get separate sale headings and totals.
      for (size_t i = 0; i < level.size(); ++i) {
        if (level[i].key != keyOf(level[i])) {
          for (size_t j = i; j < level.size(); ++j) level[j].changed = true;
          break;
        }
      }
      // Nothing has been added up before the first record, so its key change prints no totals.
      if (headings > 0) {
        // Totals close from the inside out, the sale before its customer. This must come before
        // the headings below, which replace customerName with the new customer's.
        for (size_t i = level.size(); i-- > 0;) {
          if (!level[i].changed) continue;
          if (level[i].customer) {
            Cell(165, 6, "Totale " + rt::AllTrim(customerName) + "   \x80   ", 0, 0, "R");
            Cell(25, 6, Amount(level[i].total), 0, 1, "R");
          } else {
            saleTotal(level[i].total);
          }
          level[i].total = 0;
        }
      }
      for (Level& l : level) {
        if (!l.changed) continue;
        l.changed = false;
        l.key = keyOf(l);
        if (l.customer) {
          customerName = t.CLIENTE();
          Ln(5);
          SetFont("Arial", "B", 12);
          Cell(0, 8, rt::AllTrim(customerName), 0, 1, "C");
        } else {
          SetFont("Times", "B", 10);
          Cell(50, 8, l.key, 0, 1);
          ++headings;
        }
        SetFont("Times", "", 10);
      }
      const double amount = CreditAmount(t);
      LineRows(*this, env_.fontFolder, t.CODICE(), t.DESCRIZ(), t.UNITA(), t.QTA(), t.PREZZO(), t.SCONTO(), amount);
      // The amount goes straight into each level, so an inner total is never carried outwards when
      // it is reset.
      for (Level& l : level) l.total += amount;
      grand += amount;
    }
    // No key change follows the last record, so the levels still open are closed here. On an empty
    // table this prints zero totals.
    for (size_t i = level.size(); i-- > 0;) {
      if (level[i].customer) {
        Cell(165, 6, "Totale debito " + rt::AllTrim(customerName) + "   \x80   ", 0, 0, "R");
        Cell(25, 6, Amount(level[i].total), 0, 1, "R");
      } else {
        saleTotal(level[i].total);
      }
    }
    // Without a customer level no total spans several sales, so the sum of all records is printed
    // instead.
    if (level.size() == 1) {
      SetFont("Times", "B", 10);
      Cell(165, 6, "Totale credito \x80   ", 0, 0, "R");
      Cell(25, 6, Amount(grand), 0, 1, "R");
    }
    Output(file);
  });
}

PRCEDC::PRCEDC(registry::ReportEnv env) : MDPDF(std::nullopt, std::nullopt, env.fontFolder), env_(std::move(env)) {}

void PRCEDC::Footer() { registry::RegistryFooter(*this, env_); }

void PRCEDC::HEADER(bool) {
  SetFont("Arial", "BI", 20);
  Cell(0, 10, info_.company, 0, 1, "C");
  SetFont("Arial", "", 10);
  Cell(50, 5, "Data: " + rt::DTOC(env_.today) + "  ore: " + rt::Left(info_.time, 5));
  Cell(110, 5, info_.customerLine + "     " + info_.paymentLine, 0, 0, "C");
  Cell(30, 5, "Pag. " + std::to_string(PageNo()), 0, 1, "R");
  Ln(5);
  Headings(*this, "Codice");
}

bool PRCEDC::STPDF(const std::string& file, S_VCORR& lines, const SlipInfo& info) {
  info_ = info;
  return pdf::RunReport(*this, file, [&] {
    Open();
    AddPage();
    SetFont("Times", "", 9);
    for (; !lines.Eof(); lines.Skip(1)) {
      // The percentage is taken off the whole line: price 10, quantity 2 and discount 15 give 10 x
      // 2 x 85 / 100 = 17. The discount column shows the text of SCONTO, while the sum uses the
      // number in NSCONTO.
      const double amount = lines.PREZZO() * lines.QTA() * (100 - lines.NSCONTO()) / 100;
      LineRows(*this, env_.fontFolder, lines.CODICE(), lines.DESCRIZ(), lines.UNITA(), lines.QTA(), lines.PREZZO(),
               lines.SCONTO(), amount);
    }
    Cell(0, 0, "", 1, 1);
    Cell(160, 4, "Totale  ", 0, 0, "R");
    Cell(30, 4, info_.total, 0, 1, "R");
    Output(file);
  });
}

}  // namespace till
