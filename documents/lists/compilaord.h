// COMPILAORD: the review of an under-stock order proposal: the rows as the
// opener made them, each ticked or not, with the quantity, cost, supplier
// and unit to order edited per row; SALVA writes the ticked rows as
// purchase orders (NUOVIORD), ABBANDONA drops them.
//
// Contract:
// - Quantities and costs are kept in the base unit; with the second unit
//   shown they are shown multiplied (quantities) or divided (cost) by the
//   row's factor and converted back when edited.
// - Only rows of a new order ("A") or of a draft order ("G") can have
//   quantity, cost and supplier edited; every row can be ticked.
// - The list shows what each row will order (quantity and cost in the
//   row's unit, supplier), edits included; it works by keys: Space ticks
//   the current row, typing edits its quantity, cost or supplier cell.
// - A ticked new-order row without a supplier keeps the dialog open at
//   the save: the rows are named and nothing is written.
#ifndef ZUBO_DOCUMENTS_LISTS_COMPILAORD_H_
#define ZUBO_DOCUMENTS_LISTS_COMPILAORD_H_

#include <QDialog>
#include <string>
#include <vector>

#include "documents/lists/understock.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTableWidgetItem;

namespace documents::lists {

class COMPILAORD : public QDialog {
  Q_OBJECT

 public:
  COMPILAORD(QWidget* owner, std::string comprot, std::string description, std::vector<ProposalRow> rows);

  const std::vector<ProposalRow>& Rows() const { return rows_; }
  QTableWidget* List() const { return list_; }
  // Makes row `n` (0-based) current, as a click on its item does.
  void SelectRow(int n);

  QCheckBox* CBOK() const { return ok_; }
  QLineEdit* CQTA() const { return qty_; }
  QLineEdit* CCOSTO() const { return cost_; }
  QComboBox* CBFORN() const { return supplier_; }
  QComboBox* CBUM() const { return unit_; }
  QLineEdit* CGIAC() const { return stock_; }
  QLineEdit* CORD() const { return ordered_; }
  QLineEdit* CIMPE() const { return committed_; }
  QLineEdit* CPREV() const { return forecast_; }

  void SALVA();
  void ABBANDONA();
  void reject() override { ABBANDONA(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CellEdited(QTableWidgetItem* item);
  void COMPILA();
  void LoadRow();
  void ShowFigures(double f);
  double Factor() const;
  bool Editable() const;
  void QuantityEdited();
  void CostEdited();
  void SupplierChosen();
  void UnitChosen();
  void Ticked();

  std::string comprot_;
  std::string description_;
  std::vector<ProposalRow> rows_;
  int current_ = -1;
  bool loading_ = false;
  QTableWidget* list_;
  QCheckBox* ok_;
  QLineEdit* qty_;
  QLineEdit* cost_;
  QComboBox* supplier_;
  QComboBox* unit_;
  QLineEdit* stock_;
  QLineEdit* ordered_;
  QLineEdit* committed_;
  QLineEdit* forecast_;
  QLabel* code_;
};

// The list's COMPILAO on the purchase Orders page: the proposal of the
// items under stock, modeless over the list.
void OpenUnderStockOrders(QWidget* owner);

}  // namespace documents::lists

#endif  // ZUBO_DOCUMENTS_LISTS_COMPILAORD_H_
