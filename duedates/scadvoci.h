// SCADVOCI: "Fatturazione alla scadenza", the items to invoice at one due
// date: a table of its rows (description, quantity, price and discount
// editable in place), an item-code entry, the item picker, removal, and the
// taxable total. The rules are the ItemsEditor's (logic/items_editor.h);
// the caller holds the due date while this dialog is open.
//
// After it closes the caller reads LNOVOCI() (no row left) and NIMPOVOCI()
// (the total as last computed).
#ifndef ZUBO_DUEDATES_SCADVOCI_H_
#define ZUBO_DUEDATES_SCADVOCI_H_

#include <QDialog>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "duedates/logic/items_editor.h"
#include "items/core/picker.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace duedates {

// The non-stock line dialog the FUORIMAG button opens, given the VAT code of
// the subject's conditions; nullopt when abandoned. Until one is set the
// button is disabled with "non ancora disponibile".
using OutsideRowDialog = std::function<std::optional<OutsideRow>(QWidget* owner, const std::string& vatCode)>;
void SetOutsideRowDialog(OutsideRowDialog dialog);

class SCADVOCI : public QDialog, public items::ItemReceiver {
  Q_OBJECT

 public:
  SCADVOCI(QWidget* owner, const std::string& rifact, const std::string& subject);

  bool LNOVOCI() const { return lnovoci_; }
  double NIMPOVOCI() const { return nimpovoci_; }
  QTableWidget* Rows() const { return rows_; }
  QLineEdit* Code() const { return code_; }
  QLineEdit* Total() const { return total_; }
  ItemsEditor& Editor() { return editor_; }

  bool SALVARIGA(items::ITEMS& item, const items::RowRequest& row) override;
  void AddTypedCode();
  void RIGEXT();
  // SALVAFUORI of the row the non-stock line dialog gives.
  void FUORIMAG();
  void AGGIUNGI();
  void RIMUOVI();
  void ABBANDONA();
  void CALCTOT();

  void reject() override { ABBANDONA(); }

 private:
  void Refresh();
  void CellEdited(int row, int column);

  ItemsEditor editor_;
  std::string subject_;
  bool showDiscount_;
  QTableWidget* rows_;
  QLineEdit* code_;
  QLineEdit* total_;
  std::vector<uint32_t> recnos_;
  bool filling_ = false;
  bool lnovoci_ = true;
  double nimpovoci_ = 0;
};

}  // namespace duedates

#endif  // ZUBO_DUEDATES_SCADVOCI_H_
