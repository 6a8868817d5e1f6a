/*
 * Turns the kind picked in a dialog into one opening request, which goes to whichever of two item
 * cards suits that kind.
 */
#include "app/wiring/quick_item_wiring.h"

#include <QString>
#include <optional>

#include "documents/lists/itemnew.h"
#include "items/core/item_settings.h"
#include "items/core/items.h"
#include "items/item_list.h"
#include "items/itemformg.h"
#include "items/itemformi.h"
#include "platform/rt/text.h"

namespace wiring {

QWidget* OpenQuickItem(QWidget* owner, const std::string& side, const std::string& kind, const std::string& code,
                       double quantity, items::ItemReceiver* receiver) {
  const std::optional<std::string> chosen = documents::lists::AskNewItemKind(owner, side, kind, code, quantity);
  if (!chosen) return nullptr;
  items::ItemCardOpening opening;
  opening.kind = *chosen;
  opening.mode = 0;
  // Trimmed before the cut, so leading blanks use up none of the allowed length: "4242    " gives
  // "4242".
  opening.code = rt::Left(rt::AllTrim(code), items::ItemCodeLength());
  // The card's save comes after this function has returned, so the receiver must still exist then.
  opening.receiver = receiver;
  opening.rowQuantity = quantity;
  QWidget* card = nullptr;
  if (items::ManufacturingMode() && *chosen == items::kKindItem) {
    card = items::OpenRawMaterialCard(opening, owner);
  } else {
    card = items::OpenItemCard(opening, owner);
  }
  // The title follows the kind chosen, which may differ from `kind`.
  if (card != nullptr) card->setWindowTitle(QString::fromStdString(documents::lists::NewItemCaption(*chosen)));
  return card;
}

}  // namespace wiring
