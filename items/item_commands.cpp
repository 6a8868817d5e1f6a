/*
 * Keeps the two installed commands in function-local statics, built on first use, so they can be
 * set from any start-up code; an empty function means not installed.
 */
#include "items/item_commands.h"

#include <utility>

#include "items/core/items.h"
#include "items/logic/item_card_logic.h"

namespace items {
namespace {

ItemHistoryCommand& History() {
  static ItemHistoryCommand command;
  return command;
}

ItemPrintsCommand& Prints() {
  static ItemPrintsCommand command;
  return command;
}

}  // namespace

void SetItemHistoryCommand(ItemHistoryCommand command) { History() = std::move(command); }
const ItemHistoryCommand& ItemHistoryCommandOf() { return History(); }
void SetItemPrintsCommand(ItemPrintsCommand command) { Prints() = std::move(command); }
const ItemPrintsCommand& ItemPrintsCommandOf() { return Prints(); }

const char* ItemHistoryTooltip() {
  return History() ? "Informazioni statistiche" : "Informazioni statistiche: non ancora disponibile";
}

void OpenItemHistory(QWidget* card, ItemCardLogic& logic) {
  if (!History() || logic.IsNew()) return;
  ITEMS& table = logic.Table();
  // The request's code is read from the table's current row, so the table must stand on the card's
  // record first.
  if (!table.GoTo(logic.RecNo())) return;
  History()({card, &table, logic.RecNo(), table.CODICE()});
}

}  // namespace items
