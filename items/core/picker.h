// The item picker's contract: a window that takes items (document form,
// till, inventory check, due-date items, discount rules, bill-of-materials
// tree, job-order pickers, work sheets) implements ItemReceiver. The item
// list, the item cards and the automatic item creation hand it the item
// table standing on the chosen item, with the row they ask for; the
// receiver leaves the table open and where it stands.
#ifndef ZUBO_ITEMS_CORE_PICKER_H_
#define ZUBO_ITEMS_CORE_PICKER_H_

#include <string>

#include "items/core/items.h"

namespace items {

struct RowRequest {
  double quantity = 1;
  double unitPrice = 0;        // 0: the receiver prices the row itself
  std::string discount;        // discount text, "" for none
  bool flag = false;
  bool extendedDescription = false;  // store the item's DEXT with the row
};

class ItemReceiver {
 public:
  virtual ~ItemReceiver() = default;
  // True when the item was taken (the picker then closes).
  virtual bool SALVARIGA(ITEMS& item, const RowRequest& row) = 0;
};

}  // namespace items

#endif  // ZUBO_ITEMS_CORE_PICKER_H_
