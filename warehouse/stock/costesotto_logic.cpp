/*
 * Draws two item lists as PDF, one comparing average and last cost, the other showing items at or
 * below their minimum stock. PrintCostReport sets the item order, the matching group columns and
 * the scope, then one report class walks the cursor to its end and DeliverReport takes the file.
 * Group columns must agree with the sort order, because headings compare a record only with the
 * one before it.
 */
#include "warehouse/stock/costesotto_logic.h"

#include <functional>

#include "base/globals.h"
#include "base/nstr.h"
#include "items/core/items.h"
#include "items/core/lookups.h"
#include "pdf/propfile.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

#include "warehouse/stock/field_read.h"

namespace warehouse {
namespace {


// The group headings of the two item lists (no subtotals): outermost level
// centred, the deeper one indented.
class ItemListHeadings {
 public:
  ItemListHeadings(pdf::MDPDF& pdf, const std::vector<int>& groups) : pdf_(pdf), groups_(groups), keys_(groups.size()) {}
  // Finds the outermost group whose value changed and prints that heading and all deeper ones.
  // With two levels, going from A/1 to A/2 prints only the second; going from A/2 to B/2 prints
  // both, though the inner value is the same.
  void Record(const db::DbServer& t) {
    size_t from = keys_.size();
    for (size_t i = 0; i < keys_.size(); ++i) {
      // The keys start out empty, so without started_ a first record with blank group values could
      // pass as unchanged and get no heading.
      if (!started_ || TextAt(t, groups_[i]) != keys_[i]) {
        from = i;
        break;
      }
    }
    started_ = true;
    for (size_t i = from; i < keys_.size(); ++i) {
      keys_[i] = TextAt(t, groups_[i]);
      if (i == 0) {
        pdf_.Ln(5);
        pdf_.SetFont("Arial", "B", 12);
        pdf_.Cell(0, 8, rt::RTrim(keys_[i]), 0, 1, "C");
      } else {
        pdf_.SetFont("Times", "B", 10);
        pdf_.Cell(static_cast<double>((i + 1) * 10), 8, " ");
        pdf_.Cell(50, 8, "- " + keys_[i], 0, 1, "L");
      }
      pdf_.SetFont("Times", "", 10);
    }
  }

 private:
  pdf::MDPDF& pdf_;
  // Held by reference: the caller's vector must outlive this object.
  const std::vector<int>& groups_;
  std::vector<std::string> keys_;
  bool started_ = false;
};

void ItemListTitle(pdf::MDPDF& pdf, const std::string& title, const rt::Date& today) {
  pdf.SetFont("Arial", "B", 20);
  pdf.Cell(0, 11, title, 0, 1, "C");
  pdf.SetFont("Arial", "I", 10);
  pdf.Cell(0, 5, "Data :    " + rt::DTOC(today), 0, 0, "C");
  pdf.Ln(10);
}

// Any positive decimals setting gives two places, so 1 and 3 print alike; zero gives whole
// numbers.
std::string ItemListQty(double q) {
  return rt::FormatItalian(q, shell::Glob().settings.quantityDecimals > 0 ? 2 : 0, false);
}

}  // namespace

// Average 10 and last 12 give "+", last 8 gives "-", and equal costs leave the column blank.
std::string PIUMENO(double average, double last) {
  if (last > average) return "+";
  if (last < average) return "-";
  return "";
}

// Does nothing on page one unless forced, so STPDF can print the title first and then call
// HEADER(true) to put the headings beneath it.
void PRULTACQ::HEADER(bool force) {
  if (PageNo() <= 1 && !force) return;
  SetFont("Times", "B", 10);
  const double top = GetY();
  Cell(25, 10, "Codice", 1, 0, "C");
  Cell(80, 10, "Descrizione", 1, 0, "C");
  Cell(20, 10, "", 1, 0);
  Cell(20, 10, "", 1, 0);
  Cell(20, 10, "", 1, 0);
  Cell(5, 10, "", 1, 0);
  Cell(20, 10, "", 1, 1);
  // Offsets are the summed widths of the boxes to the left: 25 + 80 = 105. The last is 170, not
  // 165, because it skips the 5-wide sign column.
  const std::pair<double, const char*> headings[] = {
      {105, "Quantità Acquistata"}, {125, "Costo Medio"}, {145, "Costo Ultimo"}, {170, "Ultimo Acquisto"}};
  for (const auto& [x, text] : headings) {
    // Each heading may wrap onto two lines of 5 inside its 10-high box, so the position goes back
    // to the top of the row every time.
    SetY(top);
    SetX(10 + x);
    MultiCell(20, 5, text, 0, "C");
  }
  SetY(top + 10);
  SetFont("Times", "", 10);
  Ln(5);
}

bool PRULTACQ::STPDF(const std::string& file, const std::string& title, items::ITEMS& it,
                     const std::vector<int>& groups) {
  return pdf::RunReport(*this, file, [&] {
    ItemListHeadings headings(*this, groups);
    Open();
    AddPage();
    ItemListTitle(*this, title, Env().today);
    HEADER(true);
    // Starts at the cursor's current record, so the caller must have positioned it, and leaves it
    // at the end.
    for (; !it.Eof(); it.Skip()) {
      headings.Record(it);
      Cell(25, 5, it.CODICE(), 0, 0, "R");
      Cell(80, 5, items::ITDES(it), 0, 0, "L");
      Cell(20, 5, shell::NSTR(it.QTA_ACQ(), 0, shell::kNstrByKind), 0, 0, "R");
      Cell(20, 5, shell::NSTR(it.COSTO_MED(), 1, shell::kNstrByKind), 0, 0, "R");
      Cell(20, 5, shell::NSTR(it.COSTO_ULT(), 1, shell::kNstrByKind), 0, 0, "R");
      SetFont("Times", "B", 12);
      Cell(5, 5, PIUMENO(it.COSTO_MED(), it.COSTO_ULT()), 0, 0, "C");
      // Back to the normal font, or the date and the following rows would stay bold.
      SetFont("Times", "", 10);
      Cell(20, 5, rt::DTOC(it.ULT_ACQ()), 0, 1, "C");
    }
    Output(file);
  });
}

void PRSOTS::HEADER(bool force) {
  if (PageNo() <= 1 && !force) return;
  SetFont("Times", "B", 10);
  Cell(25, 6, "Codice", 1, 0, "C");
  Cell(105, 6, "Descrizione", 1, 0, "C");
  Cell(20, 6, "Giacenza", 1, 0, "C");
  Cell(20, 6, "Q.tà Minima", 1, 0, "C");
  Cell(20, 6, "Sottoscorta", 1, 0, "C");
  SetFont("Times", "", 10);
  Ln(4);
}

bool PRSOTS::STPDF(const std::string& file, const std::string& title, items::ITEMS& it,
                   const std::vector<int>& groups) {
  return pdf::RunReport(*this, file, [&] {
    ItemListHeadings headings(*this, groups);
    Open();
    AddPage();
    ItemListTitle(*this, title, Env().today);
    HEADER(true);
    for (; !it.Eof(); it.Skip()) {
      const double stock = it.GIACENZA();
      const double minimum = it.GIACENZA_M();
      // Items without a positive minimum are left out. With minimum 10, stock 12 is skipped, stock
      // 4 shows a shortage of 6, and stock 10 is still listed with 0.
      if (!(minimum > 0) || stock > minimum) continue;
      // Called after the filter, so a group with no listed item gets no heading.
      headings.Record(it);
      Cell(25, 5, it.CODICE(), 0, 0, "R");
      Cell(105, 5, "   " + items::ITDES(it), 0, 0, "L");
      Cell(20, 5, ItemListQty(stock), 0, 0, "R");
      Cell(20, 5, ItemListQty(minimum), 0, 0, "R");
      Cell(20, 5, ItemListQty(minimum - stock), 0, 1, "R");
      SetDrawColor(180);
      // A bordered cell of zero height serves as a grey rule under the row; 190 is the sum of the
      // five column widths.
      Cell(190, 0, "", 1, 1);
      SetDrawColor(0);
    }
    Output(file);
  });
}

// Returns false at once if the item archive can't be opened, otherwise whatever DeliverReport
// returns.
bool PrintCostReport(const ReportEnv& env, CostMode mode, ItemSort sort, bool preview) {
  items::ITEMS it({}, true, true);
  if (!it.IsOpen()) return false;
  std::vector<int> groups;
  if (sort == ItemSort::kSupplier) {
    it.SetOrder("TFORDES");
    groups = {it.FieldPos("FORN_PRE")};
  } else {
    it.SetOrder("TMT");
    groups = {it.FieldPos("COD_M"), it.FieldPos("COD_T")};
  }
  // Equal top and bottom limits confine the walk to the "I" keys of the order just selected; GoTop
  // must follow so that the report begins inside that range.
  it.OrderScope(db::DbServer::kTop, db::Value(std::string("I")));
  it.OrderScope(db::DbServer::kBottom, db::Value(std::string("I")));
  it.GoTop();
  std::string file;
  bool drawn = false;
  if (mode == CostMode::kUnderStock) {
    file = env.programFolder + "PrSotS.pdf";
    PRSOTS report(env);
    drawn = report.STPDF(file, "Articoli Sottoscorta", it, groups);
  } else {
    file = env.programFolder + "PrUltAcq.pdf";
    PRULTACQ report(env);
    drawn = report.STPDF(file, "Valutazione Costi per Articolo", it, groups);
  }
  // Reached even when drawing failed; the drawn flag carries that outcome along.
  return DeliverReport(env, file, drawn, preview);
}

}  // namespace warehouse
