// TP_MAG, the page "Magazzino": stock and price settings of the company and
// three settings of this workstation kept in its local INI (what the barcode
// terminal does with an unknown item, the label printer's resolution and
// top margin). Only the administrator may change "Listino 1 con Iva" and
// "Giacenza negativa".
#pragma once

#include "settings/preference_page.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace settings {

class TP_MAG : public PreferencePage {
  Q_OBJECT

 public:
  explicit TP_MAG(QWidget* owner);
  void SALVA() override;

  // The top-margin spinner moved to `position` (0-200): the margin moves by
  // 0.1 mm towards it.
  void VERTICALSPIN(int position);
  int SpinnerPosition() const { return position_; }

 private:
  void POSTINIT();

  QLineEdit *cunita_, *sldpi_, *slgap_;
  QComboBox *ccblistino_, *cbqdec_, *cbnonc_;
  QCheckBox *cbiva1_, *cbgmeno_, *cbmodes_, *cbsconti_;
  QRadioButton *rbd2_, *rbd5_;
  QSpinBox* vs1_;
  int position_ = 100;
};

}  // namespace settings
