// GIACENZA: the stock report window ("Stampa giacenza di magazzino"): the
// order (by supplier, by category, by site) and the one filter that goes
// with it; "Visualizza" opens the report, "Stampa" (F5) prints it.
#ifndef ZUBO_WAREHOUSE_STOCK_GIACENZA_H_
#define ZUBO_WAREHOUSE_STOCK_GIACENZA_H_

#include "ui/detail_dialog.h"
#include "warehouse/stock/stock_print.h"

class QComboBox;
class QMdiArea;
class QRadioButton;

namespace warehouse {

class GIACENZA : public ui::DetailDialog {
  Q_OBJECT

 public:
  explicit GIACENZA(QWidget* owner, ReportEnv env = ReportEnv::FromRun());

  StockRequest Request() const;
  void STAMPA(bool preview);

  QRadioButton* BySupplier() const { return bySupplier_; }
  QRadioButton* ByCategory() const { return byCategory_; }
  QRadioButton* BySite() const { return bySite_; }
  QComboBox* Suppliers() const { return suppliers_; }
  QComboBox* Categories() const { return categories_; }
  QComboBox* Sites() const { return sites_; }

 protected:
  bool Save() override;

 private:
  void Update();

  ReportEnv env_;
  QRadioButton* bySupplier_;
  QRadioButton* byCategory_;
  QRadioButton* bySite_;
  QComboBox* suppliers_;
  QComboBox* categories_;
  QComboBox* sites_;
};

// The menu command _GIACENZA.
void OpenGiacenza(QMdiArea* area);

}  // namespace warehouse

#endif  // ZUBO_WAREHOUSE_STOCK_GIACENZA_H_
