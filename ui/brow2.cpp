#include "ui/brow2.h"

namespace ui {

ListOwner* BROW2::OwnerList() const {
  // Only the browser's own window is searched: a picker opened as a window
  // of its own over a list's form is no part of that list, and its double
  // click must not open the list's record.
  for (QWidget* w = parentWidget(); w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget()) {
    if (auto* list = dynamic_cast<ListOwner*>(w)) return list;
  }
  return nullptr;
}

void BROW2::CellDoubleClick() {
  ListOwner* list = OwnerList();
  // A window that is no ListOwner answers the double click itself.
  if (list == nullptr) return gui::DataBrowser::CellDoubleClick();
  // A list opened by the document entry form is there to pick a record.
  if (list->OpenerName() == "MOVIFORM") return;
  list->EDITFORM(2);
}

}  // namespace ui
