// COSTESOTTO: the dialog of the cost variation ("Stampa Variazione Costi",
// from "Costi") and under-stock ("Stampa articoli sottoscorta", from
// "Sottoscorta") prints; the only choice is the order, by supplier or by
// category. "Visualizza" opens the report, "Stampa" (F5) prints it.
#ifndef ZUBO_WAREHOUSE_STOCK_COSTESOTTO_H_
#define ZUBO_WAREHOUSE_STOCK_COSTESOTTO_H_

#include "ui/detail_dialog.h"
#include "warehouse/stock/costesotto_logic.h"

class QMdiArea;
class QRadioButton;

namespace warehouse {

class COSTESOTTO : public ui::DetailDialog {
  Q_OBJECT

 public:
  COSTESOTTO(QWidget* owner, CostMode mode, ReportEnv env = ReportEnv::FromRun());

  void STAMPA(bool preview);
  QRadioButton* BySupplier() const { return bySupplier_; }
  QRadioButton* ByCategory() const { return byCategory_; }

 protected:
  bool Save() override;

 private:
  CostMode mode_;
  ReportEnv env_;
  QRadioButton* bySupplier_;
  QRadioButton* byCategory_;
};

// The menu commands _COSTI and _SOTTOSCORTA.
void OpenCosti(QMdiArea* area);
void OpenSottoscorta(QMdiArea* area);

}  // namespace warehouse

#endif  // ZUBO_WAREHOUSE_STOCK_COSTESOTTO_H_
