// ITEMFORMG: the general item card: a new item, a copy or an existing item
// of any kind, with its master data, the stock figures it shows, the four
// price lists and the attached files. The card is modeless and works on an
// item table object of its own (ItemCardLogic), so the list it was opened
// from may move freely. After a save it hands the item to the window it
// was opened for (the picker's receiver) and closes that list, or, opened
// for the list's own use, refreshes the list and runs the point-of-sale
// export.
#ifndef ZUBO_ITEMS_ITEMFORMG_H_
#define ZUBO_ITEMS_ITEMFORMG_H_

#include <QPointer>
#include <QString>
#include <string>
#include <vector>

#include "items/core/bom_hook.h"
#include "items/core/picker.h"
#include "items/logic/item_card_logic.h"
#include "ui/detail_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui {
class VANTISSLE;
}

namespace items {

class ITEM;

struct ItemCardOpening {
  std::string kind;         // kind letter of a new item
  int mode = 0;             // 0 new, 1 copy, 2 existing
  std::string code;         // the item's code cut to the code length
  uint32_t recno = 0;
  ItemReceiver* receiver = nullptr;  // the picker's opener, or none
  ITEM* list = nullptr;              // the list that opened the card
  double rowQuantity = 1;
};

class ITEMFORMG : public ui::DetailDialog {
  Q_OBJECT

 public:
  ITEMFORMG(const ItemCardOpening& opening, QWidget* owner);

  ItemCardLogic& Logic() { return logic_; }
  bool Loaded() const { return loaded_; }
  QLineEdit* Edit(const char* name) const;
  ui::VANTISSLE* Amount(const char* name) const;
  QComboBox* Box(const char* name) const;

  ItemCardValues Values() const;
  void ALALLE();
  void OPALLE();
  void SEDI();
  // Opens the bill of materials of a complex item or product (a new one is
  // saved first); AGGIORNAT shows the figures it hands back on closing.
  void DISTINTA();
  void AGGIORNAT(const BomFigures& figures);

 protected:
  bool Save() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Show(const ItemCardValues& v, const ItemCardShown& shown);
  void EnableAll(bool on);
  void RefillAttachments(const std::string& keep);
  void LeftField(QObject* field);
  bool HasBill() const;

  ItemCardLogic logic_;
  ItemCardOpening opening_;
  QPointer<ITEM> list_;
  bool loaded_ = true;
  QPushButton* distinta_;
  QLineEdit* code_;
  QLineEdit* description_;
  QLabel* sizeColour_;
  QPlainTextEdit* extended_;
  QLineEdit* model_;
  QComboBox* category_;
  QComboBox* type_;
  QLineEdit* codFor_;
  QComboBox* attachments_;
  QLineEdit* minimum_;
  QString shownMinimum_;  // the minimum as last shown
  QLineEdit* unit_;
  QComboBox* vat_;
  ui::VANTISSLE* price_[4];
  ui::VANTISSLE* average_;
  QLabel* averageLabel_;
  QLineEdit* stock_;
  ui::VANTISSLE* value_;
  QLineEdit* ordered_;
  QLineEdit* committed_;
  QPlainTextEdit* notes_;
};

// Opens the card for `opening` over `owner`, modeless; nothing opens when
// the item to edit is gone (the user is told).
ITEMFORMG* OpenItemCard(const ItemCardOpening& opening, QWidget* owner);

}  // namespace items

#endif  // ZUBO_ITEMS_ITEMFORMG_H_
