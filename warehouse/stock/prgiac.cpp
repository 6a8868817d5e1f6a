/*
 * Draws the stock list in one forward pass over a source that the caller has already positioned
 * and ordered. For each row with a non-zero quantity, STPDF compares the group keys with those of
 * the previous printed row, closes the groups that ended, opens the new ones, prints the row and
 * adds it to the running sums. The groups come out whole only if the source is sorted by the same
 * fields, since a key that comes back later opens a new group. All drawing happens inside the
 * function passed to RunReport, whose result STPDF returns.
 */
#include "warehouse/stock/prgiac.h"

#include "base/globals.h"
#include "base/nstr.h"
#include "items/core/items.h"
#include "items/core/lookups.h"
#include "items/core/qta4sede.h"
#include "items/core/qtasede.h"
#include "pdf/propfile.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

#include "warehouse/stock/field_read.h"

namespace warehouse {
namespace {


std::string StockQty(double q) { return shell::NSTR(q, 0, shell::kNstrByKind); }
std::string StockMoney(double v) { return shell::NSTR(v, 1, 2); }

}  // namespace

// Page 1 carries the title before the column heading, so an unforced call there draws nothing and
// STPDF calls HEADER(true) once the title is down.
void PRGIAC::HEADER(bool force) {
  if (PageNo() <= 1 && !force) return;
  SetFont("Times", "B", 10);
  Cell(25, 6, "Codice", 1, 0, "C");
  Cell(90, 6, "Descrizione", 1, 0, "C");
  Cell(20, 6, "Giacenza", 1, 0, "C");
  Cell(25, 6, "Valore", 1, 0, "C");
  Cell(25, 6, "Totale", 1, 1, "C");
  SetFont("Times", "", 10);
  Ln(5);
}

// The widths follow the column heading: 115 covers code and description, 20 the quantity, and 50
// both value columns, so the sum ends at the right edge of "Totale".
void PRGIAC::Subtotal(const Level& level) {
  Cell(115, 6, "Totale " + rt::RTrim(level.key) + "   ", 0, 0, "R");
  Cell(20, 6, StockQty(level.qty), 0, 0, "R");
  Cell(50, 6, StockMoney(level.value), 0, 1, "R");
}

bool PRGIAC::STPDF(const std::string& file, const std::string& title, db::DbServer& source,
                   const std::array<int, 5>& columns, const std::vector<int>& groups, QTASEDE* sites) {
  std::vector<Level> levels(groups.size());
  // A source that passes this test is cast to items::ITEMS below, so a table with a CODTC field
  // whose code is read at position 1 must be an ITEMS.
  const bool fromItems = columns[0] == 1 && source.FieldPos("CODTC") > 0;
  const int qtyDecimals = shell::Glob().settings.quantityDecimals > 0 ? 2 : 0;
  return pdf::RunReport(*this, file, [&] {
    double grandQty = 0;
    double grandValue = 0;
    int outerGroups = 0;
    Open();
    AddPage();
    SetFont("Arial", "B", 20);
    Cell(0, 11, title, 0, 1, "C");
    SetFont("Arial", "I", 10);
    Cell(0, 6, "Data :    " + rt::DTOC(Env().today), 0, 0, "C");
    Ln(10);
    HEADER(true);
    for (; !source.Eof(); source.Skip()) {
      const double qty = NumAt(source, columns[2]);
      // Skipping before the key comparison means a group made only of zero rows gets no heading
      // and no subtotal.
      if (rt::IsZero(qty, 3)) continue;
      for (size_t i = 0; i < levels.size(); ++i) {
        if (TextAt(source, groups[i]) != levels[i].key) {
          // A change at one level also breaks every deeper level: going from keys A/X to B/X
          // closes the first X and opens another X under B.
          for (size_t j = i; j < levels.size(); ++j) levels[j].changed = true;
          break;
        }
      }
      if (outerGroups > 0) {
        // Deepest level first, and before the keys are replaced below, because Subtotal prints the
        // key of the group being closed.
        for (size_t i = levels.size(); i-- > 0;) {
          if (!levels[i].changed) continue;
          Subtotal(levels[i]);
          levels[i].qty = levels[i].value = 0;
        }
      }
      for (size_t i = 0; i < levels.size(); ++i) {
        if (!levels[i].changed) continue;
        levels[i].changed = false;
        levels[i].key = TextAt(source, groups[i]);
        if (i == 0) {
          ++outerGroups;
          Ln(5);
          SetFont("Arial", "B", 12);
          Cell(0, 8, rt::RTrim(levels[i].key), 0, 1, "C");
        } else {
          SetFont("Times", "B", 10);
          Cell(static_cast<double>((i + 1) * 10), 8, " ");
          Cell(50, 8, "- " + levels[i].key, 0, 1, "L");
        }
        SetFont("Times", "", 10);
      }
      // Checked before the code is drawn, so that a row begins on the new page instead of close to
      // the footer.
      if (GetY() > 275) AddPage();
      Ln(1);
      Cell(25, 4, rt::RTrim(TextAt(source, columns[0])), 0, 0, "R");
      std::string description;
      if (fromItems) {
        const auto& item = static_cast<const items::ITEMS&>(source);
        description = items::ITDES(item);
        if (!rt::AllTrim(item.CODTC()).empty()) {
          description += " " + rt::AllTrim(item.TG()) + " " + rt::AllTrim(item.COL());
        }
        description = rt::RTrim(description);
      } else {
        description = rt::RTrim(TextAt(source, columns[1]));
      }
      MultiCell(90, 4, description, 0, "L");
      // MultiCell ends below its last line; going back one 4 mm line puts the figures beside the
      // last line of the description, at x 125 = 10 + 25 + 90.
      Ln(-4);
      SetX(125);
      const double value = NumAt(source, columns[4]);
      Cell(20, 4, StockQty(qty), 0, 0, "R");
      Cell(25, 4, shell::NSTR(NumAt(source, columns[3]), 1, shell::kNstrByKind), 0, 0, "R");
      Cell(25, 4, StockMoney(value), 0, 1, "R");
      grandQty += qty;
      grandValue += value;
      for (Level& l : levels) {
        l.qty += qty;
        l.value += value;
      }
      if (sites != nullptr) {
        const std::string code = rt::PadR(rt::RTrim(TextAt(source, columns[0])), 20);
        // Equal top and bottom limits leave only this item's rows in view. No order is selected
        // here, so the scope applies to the one the caller left active.
        sites->OrderScope(db::DbServer::kTop, db::Value(code));
        sites->OrderScope(db::DbServer::kBottom, db::Value(code));
        for (sites->GoTop(); !sites->Eof(); sites->Skip()) {
          if (rt::IsZero(sites->QTA(), 3)) continue;
          Cell(35, 4, "");
          Cell(65, 4, SiteShown(sites->SEDE()));
          Cell(5, 4, ">", 0, 0, "R");
          Cell(20, 4, rt::FormatFixed(sites->QTA(), qtyDecimals), 0, 1, "R");
        }
      }
      SetDrawColor(180);
      // A bordered cell of height 0 serves as the grey line between rows.
      Cell(190, 0, "", 1, 1);
      SetDrawColor(0);
    }
    // No key change follows the last row, so the groups still open are closed here.
    for (size_t i = levels.size(); i-- > 0;) Subtotal(levels[i]);
    if (outerGroups > 1) {
      Cell(115, 6, "TOTALE GIACENZA   ", 0, 0, "R");
      Cell(20, 6, StockQty(grandQty), 0, 0, "R");
      Cell(50, 6, StockMoney(grandValue), 0, 1, "R");
    }
    Output(file);
  });
}

}  // namespace warehouse
