// Small item functions that documents, the till, stock and the code tables
// call: the display text of an item, an item by kind and description, the
// totals of a size/colour group and the supplier's code of an item.
//
// Contract: FINDITEM, QTAVAR and COD_FOR open their own item table shared
// and read-only and close it; ITDES reads the caller's table where it
// stands. Nothing found is no error: the results below say what comes back.
#ifndef ZUBO_ITEMS_CORE_LOOKUPS_H_
#define ZUBO_ITEMS_CORE_LOOKUPS_H_

#include <string>
#include <string_view>

#include "items/core/items.h"

namespace items {

// The entry that stands for "no item" in a list of charge items.
inline constexpr std::string_view kNessuna = "  ----- Nessuna -----";

// Moves `table` (order "CODICE") to the item whose code equals `code`,
// trailing blanks aside; false when none.
bool FindCode(ITEMS& table, std::string_view code);

// DESCRIZ without trailing blanks, then " [" + model + "]" when the
// model-in-description setting is on and the model is not blank; "" at end
// of file.
std::string ITDES(const ITEMS& table);

// A size/colour member's shown suffix: " " + trimmed TG + " " + trimmed COL;
// "" for an ordinary item.
std::string SizeColourSuffix(const ITEMS& table);

struct FoundItem {
  std::string code;
  std::string description;
  double listino1 = 0;
};
// The first item whose kind + description begins with `key` (a kind letter
// and the start of a description); {"", kNessuna, 0} when none.
FoundItem FINDITEM(std::string_view key);

struct GroupTotals {
  double giacenza = 0;
  double valore = 0;
};
// Stock and value summed over the items of a size/colour group.
GroupTotals QTAVAR(std::string_view group);

// The supplier's code of an item; blanks of the field's width when no item
// has the code.
std::string COD_FOR(std::string_view code);

}  // namespace items

#endif  // ZUBO_ITEMS_CORE_LOOKUPS_H_
