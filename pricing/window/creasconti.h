// CREASCONTI: the discount rules window ("Tabella Sconti"): a kind (group,
// customer, supplier), a subject, supplier, category and type or one item
// picked from the item list, and the discount chain; NUOVO saves a new
// rule (after showing the covered items without list price), SALVA changes
// the discount of the current rule, RIMUOVI removes it. The list shows the
// rules of the chosen kind.
#ifndef ZUBO_PRICING_WINDOW_CREASCONTI_H_
#define ZUBO_PRICING_WINDOW_CREASCONTI_H_

#include <string>

#include "items/core/picker.h"
#include "pricing/creasconti_logic.h"
#include "pricing/tsconti.h"
#include "ui/list_window.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QMdiArea;
class QPushButton;
class QRadioButton;

namespace pricing {

class CREASCONTI : public ui::ListWindow, public items::ItemReceiver {
  Q_OBJECT

 public:
  explicit CREASCONTI(QWidget* parent = nullptr);

  TSCONTI& Table() const { return *table_; }
  QComboBox* Subject() const { return subject_; }
  QComboBox* Supplier() const { return supplier_; }
  QComboBox* Category() const { return category_; }
  QComboBox* Type() const { return type_; }
  QLineEdit* Discount() const { return discount_; }
  QLineEdit* Item() const { return item_; }
  QRadioButton* KindButton(const std::string& kind) const;

  // The selection as the controls show it.
  RuleSelection Selection() const;

  void ChooseKind(const std::string& kind);
  void NUOVO() override;
  void SALVA();
  void RIMUOVI();
  void SELART();
  bool SALVARIGA(items::ITEMS& item, const items::RowRequest& row) override;

  // The dialog of the items without list price; replaceable by tests.
  std::function<bool(items::ITEMS&, const Coverage&)> zeroPriceDialog;

 protected:
  bool RunOwnOperation(const std::string& name) override;
  bool Allowed(const std::string& name) const override;

 private:
  void OnSelect(QComboBox* list);
  void ResetLists();
  void ShowFound();
  // After a clash: the discount the current rule holds now.
  void ShowStoredDiscount();

  TSCONTI* table_;
  std::string kind_;
  std::string itemCode_;
  std::string itemLabel_;
  QGroupBox* subjectBox_;
  QComboBox* subject_;
  QComboBox* supplier_;
  QComboBox* category_;
  QComboBox* type_;
  QLineEdit* item_;
  QPushButton* selArt_;
  QLineEdit* discount_;
  std::string shown_;  // the stored discount the box showed ("" none): what a save changes
  QRadioButton* group_;
  QRadioButton* customer_;
  QRadioButton* vendor_;
  bool filling_ = false;
};

// The menu command _CREASCONTI.
void OpenScontiWindow(QMdiArea* area);

}  // namespace pricing

#endif  // ZUBO_PRICING_WINDOW_CREASCONTI_H_
