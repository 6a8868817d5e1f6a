// The quick item creation of a code no item holds, shared by the document
// form and the till: the kind is asked first (ITEMNEW), then the item card
// opens in new-item mode for that kind with the code and the quantity, and
// hands the saved item to the window that asked (its receiver), which then
// writes the row itself. In manufacturing mode a stock item is a raw
// material and opens the raw material's card, as from the item list.
#pragma once

#include <string>

class QWidget;

namespace items {
class ItemReceiver;
}  // namespace items

namespace wiring {

// The card opened, or nullptr when the user abandoned the kind's choice or
// the card could not open. `side` and `kind` are the document's, which rule
// the kinds offered.
QWidget* OpenQuickItem(QWidget* owner, const std::string& side, const std::string& kind, const std::string& code,
                       double quantity, items::ItemReceiver* receiver);

}  // namespace wiring
