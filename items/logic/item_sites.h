// The per-site stock of one item, as the per-site window shows it: the
// QTASEDE rows of the item's code in the order they were stored, and the
// item's total stock as a text of the quantity decimals.
#ifndef ZUBO_ITEMS_LOGIC_ITEM_SITES_H_
#define ZUBO_ITEMS_LOGIC_ITEM_SITES_H_

#include <string>
#include <string_view>

#include "platform/db/dbserver.h"

namespace items {

// Restricts the per-site table (order "CODICE") to the rows of `code` and
// stands on the first; false when the item has none.
bool ScopeItemSites(db::DbServer& qtasede, std::string_view code);

// The total stock with the quantity decimals and the Italian comma.
std::string SitesTotalText(double giacenza);

}  // namespace items

#endif  // ZUBO_ITEMS_LOGIC_ITEM_SITES_H_
