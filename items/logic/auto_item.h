// AUTO_ITEM: an item created on the spot for a code that no item has, so
// that the calling window can save the row it was entering.
//
// Contract: the new record is appended whole (code, "_articolo " + code,
// kind "I", the default unit and VAT code with its rate) and committed
// before anyone sees it; only then is the row handed to the receiver, with
// the table standing on the new item, the quantity and price 0. When the
// record cannot be written nothing is appended and the row is not saved.
#ifndef ZUBO_ITEMS_LOGIC_AUTO_ITEM_H_
#define ZUBO_ITEMS_LOGIC_AUTO_ITEM_H_

#include <string_view>

#include "items/core/items.h"
#include "items/core/picker.h"

namespace items {

// True when the item was stored and the receiver took the row.
bool AUTO_ITEM(ItemReceiver& receiver, ITEMS& table, std::string_view code, double quantity);

}  // namespace items

#endif  // ZUBO_ITEMS_LOGIC_AUTO_ITEM_H_
