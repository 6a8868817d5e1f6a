/*
 * Lays out the item price list on a PDF page. STPDF fixes the price layout, then walks the items
 * in the table's current order, printing group headings when a level's text changes and a line per
 * listed item. HEADER reads the same layout member, so headings on later pages match the columns
 * of the lines. Because groups are detected by comparing with the previous item, the table must
 * already be ordered by the break fields or headings will repeat.
 */
#include "pricing/prlist.h"

#include <utility>

#include "base/nstr.h"
#include "pdf/propfile.h"
#include "platform/rt/text.h"

namespace pricing {
namespace {

// A price column's value: only the four list fields are prices.
double PriceAt(const items::ITEMS& item, int field) {
  // Field 25 gives LISTINO1 and 28 gives LISTINO4; any other number prints as a zero price instead
  // of reading some unrelated field.
  if (field < 25 || field > 28) return 0;
  return item.Num("LISTINO" + std::to_string(field - 24));
}

// A group field's text by its field number; blank for a number outside the table.
std::string FieldText(const items::ITEMS& item, int field) {
  // Field numbers count from 1 while the field array counts from 0.
  if (field < 1 || field > item.FieldCount()) return "";
  return item.Text(item.Fields()[field - 1].name);
}

std::string Price(double value) { return shell::NSTR(value, 1, shell::kNstrByKind, false, false, false); }

}  // namespace

bool Listed(const items::ITEMS& item, bool all) { return all || item.GIACENZA() > 0 || item.QTA_ORD() > 0; }

PRLIST::PRLIST(registry::ReportEnv env) : MDPDF(std::nullopt, std::nullopt, env.fontFolder), env_(std::move(env)) {}

void PRLIST::Footer() { registry::RegistryFooter(*this, env_); }

void PRLIST::HEADER(bool explicitCall) {
  // On the first page the title has to come before the headings, so a call that is not explicit
  // draws nothing there; STPDF asks for them once the title is done.
  if (PageNo() <= 1 && !explicitCall) return;
  SetFont("Times", "B", 10);
  Cell(25, 6, "Codice", 1, 0, "C");
  // Zero stands for the layout with all four lists. Both layouts fill the same width: 25 + 85 + 4
  // x 20 = 190 and 25 + 145 + 20 = 190.
  if (priceColumn_ == 0) {
    Cell(85, 6, "Descrizione", 1, 0, "C");
    for (int n = 1; n <= 4; ++n) Cell(20, 6, "Listino " + std::to_string(n), 1, n == 4 ? 1 : 0, "C");
  } else {
    Cell(145, 6, "Descrizione", 1, 0, "C");
    Cell(20, 6, "Listino " + std::to_string(priceColumn_ - 24), 1, 1, "C");
  }
  SetFont("Times", "", 10);
  Ln(5);
}

bool PRLIST::STPDF(const std::string& file, const std::string& title, items::ITEMS& items,
                   const std::vector<int>& columns, const std::vector<int>& breaks, bool all) {
  // Exactly four columns means code, model, description and a single price, whose field number is
  // kept. It is set before the report starts because HEADER needs it.
  priceColumn_ = columns.size() == 4 ? columns[3] : 0;
  struct Level {
    int field;
    std::string value;
    bool changed = false;
  };
  std::vector<Level> levels;
  for (int field : breaks) levels.push_back({field, "", false});
  return pdf::RunReport(*this, file, [&] {
    Open();
    AddPage();
    SetFont("Arial", "B", 20);
    Cell(0, 11, title, 0, 1, "C");
    SetFont("Arial", "I", 10);
    // The title carries the system date; the footer the working date.
    Cell(0, 6, "Data :    " + rt::DTOC(rt::Date::Today()), 0, 0, "C");
    Ln(10);
    HEADER(true);
    for (items.GoTop(); !items.Eof(); items.Skip()) {
      if (!Listed(items, all)) continue;
      for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i].value != FieldText(items, levels[i].field)) {
          // A change at one level marks the levels below it too, so under a new supplier the
          // category heading is printed again even if the category is the same. The levels after
          // it need no comparison of their own.
          for (size_t j = i; j < levels.size(); ++j) levels[j].changed = true;
          break;
        }
      }
      for (size_t i = 0; i < levels.size(); ++i) {
        if (!levels[i].changed) continue;
        levels[i].changed = false;
        // Stores the new text as the one the next listed item is compared with; skipped items
        // never reach this point.
        levels[i].value = FieldText(items, levels[i].field);
        if (i == 0) {
          Ln(5);
          SetFont("Arial", "B", 12);
          Cell(0, 8, rt::RTrim(levels[i].value), 0, 1, "C");
        } else {
          Ln(3);
          SetFont("Times", "B", 10);
          // Indents by depth: the second level starts after 20, the third after 30.
          Cell(static_cast<double>(i + 1) * 10, 8, " ", 0, 0);
          Cell(50, 8, "- " + levels[i].value, 0, 1);
        }
        SetFont("Times", "", 10);
      }
      SetDrawColor(180);
      // A bordered cell of zero height draws a grey line across the full 190 above the item; the
      // drawing colour then returns to black for later borders.
      Cell(190, 0, "", 1, 1);
      SetDrawColor(0);
      Cell(25, 5, rt::RTrim(items.CODICE()), 0, 0, "R");
      const std::string model = rt::AllTrim(items.MOD());
      const std::string text = (model.empty() ? "" : "[" + model + "] ") + rt::RTrim(items.DESCRIZ());
      if (priceColumn_ == 0) {
        Cell(85, 5, text, 0, 0);
        // Prices start at the fourth entry, and the seventh ends the line.
        for (size_t n = 3; n < 7 && n < columns.size(); ++n) {
          Cell(20, 5, Price(PriceAt(items, columns[n])), 0, n == 6 ? 1 : 0, "R");
        }
      } else {
        Cell(145, 5, text, 0, 0);
        Cell(20, 5, Price(PriceAt(items, priceColumn_)), 0, 1, "R");
      }
      const std::string dext = items.Text("DEXT");
      if (!rt::AllTrim(dext).empty()) {
        // Moves up slightly so the extended description sits close under its item, in a smaller
        // font that is reset afterwards for the next line.
        Ln(-1);
        SetX(35);
        SetFont("Times", "", 9);
        MultiCell(145, 4, dext, 0, "");
        SetFont("Times", "", 10);
      }
    }
    Output(file);
  });
}

}  // namespace pricing
