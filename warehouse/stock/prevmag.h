// PREVMAG: the stock forecast dialog ("Ordini e previsioni"): by category,
// by customer or by supplier, with the one filter that goes with the
// choice; "Visualizza" opens the report, "Stampa" (F5) prints it.
#ifndef ZUBO_WAREHOUSE_STOCK_PREVMAG_H_
#define ZUBO_WAREHOUSE_STOCK_PREVMAG_H_

#include "ui/detail_dialog.h"
#include "warehouse/stock/prevmag_logic.h"

class QComboBox;
class QMdiArea;
class QRadioButton;

namespace warehouse {

class PREVMAG : public ui::DetailDialog {
  Q_OBJECT

 public:
  explicit PREVMAG(QWidget* owner, ReportEnv env = ReportEnv::FromRun());

  ForecastRequest Request() const;
  void STAMPA(bool preview);
  QRadioButton* Choice(ForecastBy by) const { return choices_[static_cast<int>(by)]; }
  QComboBox* Filter(ForecastBy by) const { return filters_[static_cast<int>(by)]; }

 protected:
  bool Save() override;

 private:
  void Update();

  ReportEnv env_;
  QRadioButton* choices_[3];
  QComboBox* filters_[3];
};

// The menu command _PREVMAG.
void OpenPrevmag(QMdiArea* area);

}  // namespace warehouse

#endif  // ZUBO_WAREHOUSE_STOCK_PREVMAG_H_
