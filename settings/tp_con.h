// TP_CON, the page "Contabilità": automatic posting of invoices, monthly or
// quarterly VAT, and the eleven default accounts of PARAC, each chosen in
// the chart of accounts (never typed). Only the administrator may change
// anything; the accounts are written into PARAC under an exclusive open.
#pragma once

#include <array>

#include "settings/preference_page.h"
#include "settings/preferences_env.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace settings {

class TP_CON : public PreferencePage {
  Q_OBJECT

 public:
  TP_CON(AccountPicker* picker, QWidget* owner);
  void SALVA() override;

  // Picks an account for the edit of a code "1".."11" through the picker;
  // a picker left without a choice changes nothing.
  void SELCONTO(std::string_view code);

 private:
  struct Account {
    const char* edit;
    const char* button;
    const char* code;
    int record;
    const char* label;
    const char* caption;
  };
  static const std::array<Account, 11> kAccounts;

  AccountPicker* picker_;
  QCheckBox* cbautoc_;
  QRadioButton *rbmensile_, *rbtrimestrale_;
  std::array<QLineEdit*, 11> edits_{};
  std::array<QPushButton*, 11> buttons_{};
};

}  // namespace settings
