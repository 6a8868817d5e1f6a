// ITEMFORMI: the raw-material item card of the manufacturing mode: one
// reference price, a main and a derived unit with their conversion factor,
// and the stock figures shown in either unit. Like the general card it
// works on an item table object of its own (ItemCardLogic).
#ifndef ZUBO_ITEMS_ITEMFORMI_H_
#define ZUBO_ITEMS_ITEMFORMI_H_

#include <QPointer>

#include "items/itemformg.h"

class QGroupBox;
class QRadioButton;

namespace items {

class ITEMFORMI : public ui::DetailDialog {
  Q_OBJECT

 public:
  ITEMFORMI(const ItemCardOpening& opening, QWidget* owner);

  ItemCardLogic& Logic() { return logic_; }
  bool Loaded() const { return loaded_; }
  QLineEdit* Edit(const char* name) const;
  ui::VANTISSLE* Amount(const char* name) const;
  QRadioButton* Radio(const char* name) const;

  ItemCardValues Values() const;
  // The unit view: false main, true derived.
  void ShowUnit(bool derived);
  void ALALLE();
  void OPALLE();
  void SEDI();
  void VITEMPA();

 protected:
  bool Save() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void EnableAll(bool on);
  // Shows `v` in the boxes, the figures in the main unit.
  void ShowValues(const ItemCardValues& v);
  void RefillAttachments(const std::string& keep);
  double Factor() const;

  ItemCardLogic logic_;
  ItemCardOpening opening_;
  QPointer<ITEM> list_;
  bool loaded_ = true;
  bool derivedView_ = false;
  QLineEdit* code_;
  QLineEdit* description_;
  QPlainTextEdit* extended_;
  QLineEdit* model_;
  QComboBox* category_;
  QComboBox* type_;
  QLineEdit* codFor_;
  QComboBox* vat_;
  QPlainTextEdit* notes_;
  QComboBox* attachments_;
  QRadioButton* main_;
  QRadioButton* derived_;
  QLineEdit* unit_;
  QLineEdit* unit2_;
  ui::VANTISSLE* factor_;
  QLineEdit* stock_;
  QLineEdit* ordered_;
  QLineEdit* committed_;
  QLineEdit* forecast_;
  QLineEdit* minimum_;
  ui::VANTISSLE* value_;
  ui::VANTISSLE* average_;
  ui::VANTISSLE* lastCost_;
  ui::VANTISSLE* price_;
  QGroupBox* stockBox_;
};

ITEMFORMI* OpenRawMaterialCard(const ItemCardOpening& opening, QWidget* owner);

}  // namespace items

#endif  // ZUBO_ITEMS_ITEMFORMI_H_
