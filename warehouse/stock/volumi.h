// VOLUMI: the movement volumes window ("Saldo movimenti di magazzino"): the
// period, the breakdown ("Totale", "Acquisti", "Clienti", "Categorie", as
// the operator's rights allow), the split by site and one site to keep;
// "Visualizza" opens the report, "Stampa" (F5) prints it.
#ifndef ZUBO_WAREHOUSE_STOCK_VOLUMI_H_
#define ZUBO_WAREHOUSE_STOCK_VOLUMI_H_

#include "ui/detail_dialog.h"
#include "warehouse/stock/volumi_logic.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMdiArea;
class QRadioButton;

namespace warehouse {

class VOLUMI : public ui::DetailDialog {
  Q_OBJECT

 public:
  explicit VOLUMI(QWidget* owner, ReportEnv env = ReportEnv::FromRun());

  VolumeRequest Request() const;
  void STAMPA(bool preview);

  QLineEdit* From() const { return from_; }
  QLineEdit* To() const { return to_; }
  QRadioButton* Choice(Breakdown b) const { return choices_[static_cast<int>(b)]; }
  QCheckBox* BySite() const { return bySite_; }
  QComboBox* Site() const { return site_; }

 protected:
  bool Save() override;

 private:
  ReportEnv env_;
  QLineEdit* from_;
  QLineEdit* to_;
  QRadioButton* choices_[4];
  QCheckBox* bySite_;
  QComboBox* site_;
};

// The menu command _VOLUMI.
void OpenVolumi(QMdiArea* area);

}  // namespace warehouse

#endif  // ZUBO_WAREHOUSE_STOCK_VOLUMI_H_
