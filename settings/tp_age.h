// TP_AGE, the page "Agenti": VAT on commissions, ENASARCO and withholding
// rates and copies of agents' invoices. No setting keeps them: the page
// opens empty and stores nothing.
#pragma once

#include "settings/preference_page.h"

namespace settings {

class TP_AGE : public PreferencePage {
  Q_OBJECT

 public:
  explicit TP_AGE(QWidget* owner);
  void SALVA() override {}
};

}  // namespace settings
