// The price-list print and export without widgets: the items in the chosen
// order and scope, the print through PRLIST and PROPFILE, the export into
// the work table S_LISTEX copied to the destination as a dBASE file.
//
// Contract:
// - The customer list is one of "1".."4"; any other text is refused naming
//   the list selector, so a price is only ever read from LISTINO1..4. An
//   operator with rights "A" gets the customer list 1, whatever was chosen.
// - The all-categories entry (the first of the category list) means no
//   category filter; the caller says so by position (`categoryAll`).
// - A typed supplier or category keeps the items whose key begins with it.
// - A failed drawing leaves no file, so nothing is printed or shown; an
//   export whose work table cannot be opened exclusively writes and copies
//   nothing.
#ifndef ZUBO_PRICING_STAMPALISTINI_LOGIC_H_
#define ZUBO_PRICING_STAMPALISTINI_LOGIC_H_

#include <optional>
#include <string>

#include "data/refusal.h"
#include "items/core/items.h"
#include "platform/rt/date.h"

namespace pricing {

struct PriceListRequest {
  bool internal = false;    // all four lists
  std::string list = "1";   // the customer list "1".."4"
  bool bySupplier = true;
  bool byCategory = false;
  std::string supplier;     // as typed or picked
  std::string category;     // as typed or picked
  bool categoryAll = false; // the all-categories entry is chosen
  bool onlyStock = false;
};

// The request as the operator may have it (rights "A": customer list 1).
PriceListRequest ForRights(PriceListRequest r, const std::string& rights);
std::optional<data::Refusal> CheckPriceList(const PriceListRequest& r);

// Sets the order and scope of `items` and goes to the top.
void SelectPriceList(items::ITEMS& items, const PriceListRequest& r);

// Writes the report to `file`; true when it was written.
bool DrawPriceList(const PriceListRequest& r, const std::string& file);
// Draws "PrList.pdf" in the program folder and prints it (or shows it with
// `preview`); false when nothing was printed or shown.
bool PrintPriceList(const PriceListRequest& r, bool preview, int copies);

// Fills S_LISTEX; false when it cannot be opened exclusively (told).
bool FillExport(const PriceListRequest& r);
// Checks the destination, fills the work table and copies it there as
// "Listino_dd-mm-yy.DBF"; the full target name, or nullopt when nothing was
// exported (the user has been told why).
std::optional<std::string> ExportPriceList(const PriceListRequest& r, const std::string& destination,
                                           const rt::Date& today);

}  // namespace pricing

#endif  // ZUBO_PRICING_STAMPALISTINI_LOGIC_H_
