/*
 * Builds the rows of the item export and writes them as expitem.csv. EXPOITEM checks the customer
 * variant, decides from the release number between one item and the whole list, and passes the
 * rows of ExportRows to the CSV writer. ExportRows reads the VAT codes once and uses that list for
 * the header and for each row, which keeps the yes/no columns aligned.
 */
#include "items/logic/expoitem.h"

#include <charconv>

#include "base/globals.h"
#include "base/rwvalini.h"
#include "exchange/exportcsv.h"
#include "items/core/barcode.h"
#include "platform/rt/text.h"
#include "records/number_text.h"
#include "tables/core/iva.h"

namespace items {
namespace {

constexpr char kShop1[] = "Negozio 1";
constexpr char kShop2[] = "Negozio 2";
constexpr long kAllItemsBefore = 200621;

struct VatColumn {
  std::string code;
  std::string header;
};

// In order of code. When the table or its order is not available the list is empty and the export
// simply has no VAT columns.
std::vector<VatColumn> VatColumns() {
  std::vector<VatColumn> out;
  tables::IVA iva({}, true, true);
  if (!iva.IsOpen() || !iva.SetOrder("COD_IVA")) return out;
  for (iva.GoTop(); !iva.Eof(); iva.Skip()) {
    // The rate is cut to a whole number: 22.0 is shown as 22%.
    const std::string rate = std::to_string(static_cast<long long>(iva.ALIQUOTA()));
    // The peer reads this header as one quoted field with the description
    // between doubled quotes, so the quotes are part of the cell's text; the
    // peer layout replaces a comma of the description with a blank.
    out.push_back({rt::RTrim(iva.COD_IVA()),
                   "\"Tax - \"\"" + rt::Lower(rt::RTrim(iva.DESCRIZ())) + "\"\" (" + rate + "%)\""});
  }
  return out;
}

// The value with the stored decimals and a point, never the locale's.
std::string Price(double value) {
  char text[64];
  // Five fixed decimals, so 12.5 becomes 12.50000. to_chars adds no terminating zero, hence the
  // string is built up to the returned end.
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 5).ptr;
  return std::string(text, end);
}

// Goes by the start of the unit, ignoring case and leading blanks: "kg" and " Gr" count as weight,
// "PZ" does not.
bool SoldByWeight(std::string_view unit) {
  const std::string u = rt::Upper(rt::LTrim(unit));
  return u.starts_with("G") || u.starts_with("HG") || u.starts_with("KG");
}

std::vector<std::string> Row(const ITEMS& t, const std::vector<VatColumn>& vat) {
  const std::string name = rt::RTrim(t.DESCRIZ());
  const std::string code = rt::AllTrim(t.CODICE());
  const std::string price = Price(t.LISTINO1());
  // These 25 cells match the fixed header of ExportRows by position: 17 general columns, then four
  // for each of the two shops. The price fills cells 11, 18 and 22, counted from 0. A column added
  // here needs its header at the same place there.
  std::vector<std::string> row = {name, code, name, "", SoldByWeight(t.UNITA()) ? "Y" : "N", "", "", "", "", "", "",
                                  price, "0", CHECKEAN(code), "", "", "N", "Y", price, "", "", "Y", price, "", ""};
  const std::string itemVat = rt::RTrim(t.COD_IVA());
  bool marked = false;
  for (const VatColumn& c : vat) {
    // At most one column gets "Y", even if two VAT records share a code; an item whose code is not
    // listed gets "N" throughout.
    const bool mine = !marked && c.code == itemVat;
    marked = marked || mine;
    row.push_back(mine ? "Y" : "N");
  }
  return row;
}

}  // namespace

int CustomerVariant() {
  const std::vector<std::string> v = shell::RWVALINI(false, true, {{"Srv", "VarCli", ""}});
  return static_cast<int>(documents::LeadingInteger(v.empty() ? "" : v[0]));
}

std::vector<std::vector<std::string>> ExportRows(ITEMS& table, bool allItems) {
  const std::vector<VatColumn> vat = VatColumns();
  std::vector<std::string> header = {"Handle", "SKU", "Name", "Category", "Sold by weight", "Option 1 name",
                                     "Option 1 value", "Option 2 name", "Option 2 value", "Option 3 name",
                                     "Option 3 value", "Default price", "Cost", "Barcode", "SKU of included item",
                                     "Quantity of included item", "Track stock"};
  for (const char* shop : {kShop1, kShop2}) {
    const std::string label = std::string(" [") + shop + "]";
    for (const char* column : {"Available for sale", "Price", "In stock", "Low stock"}) header.push_back(column + label);
  }
  for (const VatColumn& c : vat) header.push_back(c.header);
  std::vector<std::vector<std::string>> rows = {header};
  if (!allItems) {
    // A table at its end has no current item, so just the header is returned.
    if (!table.Eof()) rows.push_back(Row(table, vat));
    return rows;
  }
  // A table object of its own, in the caller's order and scope: the list
  // keeps its current item.
  ITEMS walk({}, true, true);
  // The order is set before the scope because the two limits are keys of that order.
  walk.SetOrder(table.IndexOrd());
  walk.OrderScope(db::DbServer::kTop, table.OrderInfo(db::DbServer::kTop));
  walk.OrderScope(db::DbServer::kBottom, table.OrderInfo(db::DbServer::kBottom));
  for (walk.GoTop(); !walk.Eof(); walk.Skip()) rows.push_back(Row(walk, vat));
  return rows;
}

bool EXPOITEM(ITEMS& table) {
  if (CustomerVariant() != 2) return false;
  const shell::Globals& g = shell::Glob();
  const std::vector<std::string> lic = shell::RWVALINI(false, g.networkFlag, {{"Directories", "Lic", ""}});
  // A missing Lic entry counts as 0, which is below the limit, so the whole list is written.
  const bool all = documents::LeadingInteger(lic.empty() ? "" : lic[0]) < kAllItemsBefore;
  return exchange::EXPORTCSV(true, "expitem.csv", ExportRows(table, all), ",", exchange::CsvQuoting::kPeerLayout);
}

}  // namespace items
