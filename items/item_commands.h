// The commands of the item windows that windows of higher rooms carry out
// (the item history, the item prints): the program's wiring installs them.
// A button whose command is not installed stays disabled with its
// "non ancora disponibile" tooltip.
#ifndef ZUBO_ITEMS_ITEM_COMMANDS_H_
#define ZUBO_ITEMS_ITEM_COMMANDS_H_

#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace items {

class ITEMS;
class ItemCardLogic;

// "Informazioni statistiche" of an item card: the card as owner, its item
// table object and the item's record number and stored code.
struct ItemHistoryRequest {
  QWidget* owner = nullptr;
  ITEMS* table = nullptr;
  uint32_t recno = 0;
  std::string code;
};
using ItemHistoryCommand = std::function<void(const ItemHistoryRequest&)>;

class ITEM;

// "Stampa" of the item list: the list, its table and current item.
using ItemPrintsCommand = std::function<void(ITEM& list)>;

void SetItemHistoryCommand(ItemHistoryCommand command);
const ItemHistoryCommand& ItemHistoryCommandOf();
void SetItemPrintsCommand(ItemPrintsCommand command);
const ItemPrintsCommand& ItemPrintsCommandOf();

// The caption of the cards' history button, with its tooltip's "not yet"
// when no command is installed.
const char* ItemHistoryTooltip();
// Runs the history command for the card's stored item; a new item has no
// history yet.
void OpenItemHistory(QWidget* card, ItemCardLogic& logic);

}  // namespace items

#endif  // ZUBO_ITEMS_ITEM_COMMANDS_H_
