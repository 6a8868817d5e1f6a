// TP_AGE, the page "Agenti": VAT on commissions, ENASARCO and withholding
// rates and copies of agents' invoices, kept as settings of section
// [Agenti] of the shared INI so that what is typed survives the dialog.
#pragma once

#include "settings/preference_page.h"

class QComboBox;
class QLineEdit;

namespace settings {

class TP_AGE : public PreferencePage {
  Q_OBJECT

 public:
  explicit TP_AGE(QWidget* owner);
  void SALVA() override;

 private:
  QComboBox* ccbiva_;
  QLineEdit *cenas_, *critac_, *ccopie_;
};

}  // namespace settings
