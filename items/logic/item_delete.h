// Deleting the item under the list's cursor: refused while a document line
// names it (or, for a size/colour group, while any member has stock or a
// line); a group goes as a whole; a single item's code is offered back to
// the automatic item-code counter.
//
// Contract:
// - With no current item (the list at its end) nothing is done and no
//   number is drawn from the counter.
// - Nothing is deleted unless every record to delete is locked (2 s of
//   retries each); locks are released before returning.
// - The list's order and range are as before; the cursor stands on the item
//   that followed a single deleted one, at the end after a group.
#ifndef ZUBO_ITEMS_LOGIC_ITEM_DELETE_H_
#define ZUBO_ITEMS_LOGIC_ITEM_DELETE_H_

#include "items/core/items.h"

namespace items {

// Asks for confirmation; true when something was deleted.
bool ELIMINA(ITEMS& table);

// Whether the current item may be copied (a size/colour member may not:
// the user is told); false at end of file.
bool CanCopy(const ITEMS& table);

}  // namespace items

#endif  // ZUBO_ITEMS_LOGIC_ITEM_DELETE_H_
