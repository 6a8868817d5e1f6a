// ITEM: the item list window: one tab per item kind and one for all kinds,
// a read-only browser, search boxes and supplier/category filters below,
// and the picture buttons above. It opens the item cards, deletes and
// copies items, and doubles as the item picker of every window that takes
// items: opened with a receiver, it hands the chosen item (its select
// button, Return or a double click on the list) to the receiver's
// SALVARIGA and closes when the receiver takes it.
#ifndef ZUBO_ITEMS_ITEM_LIST_H_
#define ZUBO_ITEMS_ITEM_LIST_H_

#include <memory>
#include <string>

#include "items/core/items.h"
#include "items/core/picker.h"
#include "items/logic/item_list_logic.h"
#include "ui/list_window.h"

class QComboBox;
class QLineEdit;
class QMdiArea;
class QTabBar;

namespace items {

// How the list is opened: for its own use with a starting kind, or as a
// picker of `receiver` with the opener's side letter and kind marker.
struct ItemListOpening {
  std::string kind;        // list mode: "I", "B" or "" (items)
  ItemReceiver* receiver = nullptr;
  std::string side;        // picker: "V", "A" or ""
  std::string marker;      // picker: "aa", "D", "O", "F", "N", "P" or ""
};

class ITEM : public ui::ListWindow {
  Q_OBJECT

 public:
  explicit ITEM(const ItemListOpening& opening, QWidget* parent = nullptr);

  ITEMS& Table() const { return *table_; }
  bool Selection() const { return opening_.receiver != nullptr; }
  QTabBar* Tabs() const { return tabs_; }
  ItemListFilter& Filter() { return filter_; }

  void STAMPA() override;
  void NUOVO() override { EDITFORM(0); }
  void MODIFICA() override;
  void ELIMINA() override;
  void COPY();
  void ELISEL();
  void SELITEM(bool extended);
  // Opens the card: 0 new, 1 copy, 2 the current item.
  void EDITFORM(int mode);
  // After a card's save: stand on its record and redraw.
  void AGGIORNAB(uint32_t recno);
  void FILTRA();

 protected:
  bool RunOwnOperation(const std::string& name) override;
  bool Allowed(const std::string& name) const override;
  void OnFunctionKey(int n) override;
  bool OnSearch(const std::string& name, const QString& text) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ItemTab CurrentTab() const;
  void AddTab(ItemTab tab, const QString& caption);

  ItemListOpening opening_;
  ITEMS* table_;
  ItemListFilter filter_;
  QTabBar* tabs_;
  QLineEdit* code_;
  QLineEdit* codFor_;
  QLineEdit* model_;
  QLineEdit* description_;
  QComboBox* suppliers_;
  QComboBox* categories_;
  bool ready_ = false;
  bool nuovo_ = true;
  bool copy_ = true;
};

// The menu commands: the list in the MDI area with a starting kind ("I"
// from MATPRI, "B" from PRODOTTI, "" from _ITEM).
void OpenItemWindow(QMdiArea* area, const std::string& kind);

// Manufacturing mode: the production tabs and the raw-material card.
bool ManufacturingMode();

}  // namespace items

#endif  // ZUBO_ITEMS_ITEM_LIST_H_
