#include "ui/brow2.h"

namespace ui {

ListWindow* BROW2::OwnerList() const {
  for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (auto* list = dynamic_cast<ListWindow*>(w)) return list;
  }
  return nullptr;
}

void BROW2::CellDoubleClick() {
  ListWindow* list = OwnerList();
  if (list == nullptr) return;
  // A list opened by the document entry form is there to pick a record.
  if (list->OpenerName() == "MOVIFORM") return;
  list->EDITFORM(2);
}

}  // namespace ui
