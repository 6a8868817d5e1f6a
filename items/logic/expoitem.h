// EXPOITEM: the item file of a point-of-sale app ("expitem.csv" in the
// export folder), written after the item card saves an item when the
// customer variant is 2: name, code, barcode and price of each item, a
// price and availability pair per shop, and one yes/no column per VAT code.
//
// Contract:
// - Numbers are written with a point and the stored decimals, whatever the
//   process locale, and nothing global is switched.
// - The file keeps the app's own layout: nothing is quoted but the VAT
//   headers, which the app reads as quoted fields; a comma inside a value
//   is written as a blank, so no value shifts a column; any number of VAT
//   codes gives a column each.
// - Below release 200621 every item of the table's current order and scope
//   is written, read through a table object of its own (the caller's
//   position is untouched); from 200621 on only the item the table stands on.
#ifndef ZUBO_ITEMS_LOGIC_EXPOITEM_H_
#define ZUBO_ITEMS_LOGIC_EXPOITEM_H_

#include <string>
#include <vector>

#include "items/core/items.h"

namespace items {

// The customer variant ([Srv] VarCli of the shared INI; 0 when absent).
int CustomerVariant();

// The rows of the file: the header, then one row per item.
std::vector<std::vector<std::string>> ExportRows(ITEMS& table, bool allItems);

// Writes the file when the customer variant is 2; true when written.
bool EXPOITEM(ITEMS& table);

}  // namespace items

#endif  // ZUBO_ITEMS_LOGIC_EXPOITEM_H_
