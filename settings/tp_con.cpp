#include "settings/tp_con.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "base/globals.h"
#include "base/msgbox.h"
#include "settings/parac.h"
#include "settings/prefs_util.h"
#include "ui/images.h"

namespace settings {

// Edit, button, code, PARAC record, label and caption, in the order of the
// page (VAT accounts, ledger groups, result accounts).
const std::array<TP_CON::Account, 11> TP_CON::kAccounts = {{
    {"CIVA_V", "PDC_IV", "1", 1, "FT_IV", "Iva Vendite"},
    {"CIVA_A", "PDC_IA", "3", 3, "FT_IA", "Iva Acquisti"},
    {"CIVA_O", "PDC_IO", "2", 2, "FT_IO", "Iva Corrispettivi"},
    {"CIVA_S", "PDC_IS", "10", 22, "FT_IS", "Iva Sospesa"},
    {"CIVA_R", "PDC_IR", "7", 7, "FT_IR", "Iva Riepilogo"},
    {"CIVA_P", "PDC_IP", "11", 23, "FT_IP", "Iva Vendite P.A."},
    {"CMASTRO_C", "PDC_MC", "4", 4, "FT_MC", "Mastro Clienti"},
    {"CMASTRO_F", "PDC_MF", "5", 5, "FT_MF", "Mastro Fornitori"},
    {"CMASTRO_CASH", "PDC_MCH", "6", 6, "FT_MCH", "Cassa e Banche"},
    {"CUTILE_AP", "PDC_UAP", "8", 8, "FT_UP", "Precedente"},
    {"CUTILE_AC", "PDC_UAC", "9", 9, "FT_UC", "In corso"},
}};

TP_CON::TP_CON(AccountPicker* picker, QWidget* owner) : PreferencePage(owner), picker_(picker) {
  setObjectName("TP_CON");
  cbautoc_ = new QCheckBox("Contabilizzazione automatica\nfatture", this);
  cbautoc_->setObjectName("CBAUTOC");
  auto* closing = new QGroupBox("Chiusura I.v.a.", this);
  closing->setObjectName("GB_CHIUSURA");
  rbmensile_ = new QRadioButton("Mensile", closing);
  rbmensile_->setObjectName("RBMENSILE");
  rbtrimestrale_ = new QRadioButton("Trimestrale", closing);
  rbtrimestrale_->setObjectName("RBTRIMESTRALE");
  auto* cl = new QVBoxLayout(closing);
  cl->addWidget(rbmensile_);
  cl->addWidget(rbtrimestrale_);

  auto* accounts = new QGroupBox("Conti predefiniti", this);
  accounts->setObjectName("GB_CONTA");
  auto* ag = new QGridLayout(accounts);
  auto* result = new QGroupBox("Utlile / Perdita di esercizio", this);
  result->setObjectName("GB_UTILE");
  auto* rg = new QGridLayout(result);
  for (size_t i = 0; i < kAccounts.size(); ++i) {
    const Account& a = kAccounts[i];
    auto* edit = new QLineEdit(this);
    edit->setObjectName(a.edit);
    edit->setReadOnly(true);
    auto* button = new QPushButton(this);
    button->setObjectName(a.button);
    ui::SetButtonImage(*button, ui::DIRECTRY());
    connect(button, &QPushButton::clicked, this, [this, code = a.code] { SELCONTO(code); });
    const bool resultAccount = a.record == 8 || a.record == 9;
    QGridLayout& grid = resultAccount ? *rg : *ag;
    const int row = resultAccount ? static_cast<int>(i) - 9 : static_cast<int>(i) % 6;
    const int column = resultAccount ? 0 : static_cast<int>(i) / 6 * 3;
    AddLabelled(grid, row, column, a.caption, a.label, edit);
    grid.addWidget(button, row, column + 2);
    edits_[i] = edit;
    buttons_[i] = button;
  }
  auto* layout = new QGridLayout(this);
  layout->addWidget(cbautoc_, 0, 0);
  layout->addWidget(closing, 1, 0);
  layout->addWidget(result, 2, 0);
  layout->addWidget(accounts, 0, 1, 3, 1);

  // POSTINIT.
  const shell::GlobalSettings& s = shell::Glob().settings;
  (s.ivaTrim ? rbtrimestrale_ : rbmensile_)->setChecked(true);
  cbautoc_->setChecked(s.autoC);
  if (const std::optional<ParacAccounts> stored = ReadParacAccounts(true, true)) {
    for (size_t i = 0; i < kAccounts.size(); ++i) edits_[i]->setText(Q(stored->Get(kAccounts[i].record)));
  }
  if (!Administrator()) {
    for (QWidget* w : std::initializer_list<QWidget*>{rbmensile_, rbtrimestrale_, cbautoc_}) w->setEnabled(false);
    for (QPushButton* b : buttons_) b->setEnabled(false);
  }
  // Without the chart of accounts there is nothing to choose from.
  if (picker_ == nullptr) {
    for (QPushButton* b : buttons_) {
      b->setEnabled(false);
      b->setToolTip(QString::fromUtf8("non ancora disponibile"));
    }
  }
}

void TP_CON::SELCONTO(std::string_view code) {
  if (picker_ == nullptr) return;
  for (size_t i = 0; i < kAccounts.size(); ++i) {
    if (code != kAccounts[i].code) continue;
    const std::string chosen = picker_->PickAccount(parentWidget());
    if (!chosen.empty()) edits_[i]->setText(Q(chosen));
    return;
  }
}

void TP_CON::SALVA() {
  shell::GlobalSettings& s = shell::Glob().settings;
  s.autoC = cbautoc_->isChecked();
  s.ivaTrim = rbtrimestrale_->isChecked();
  ParacAccounts accounts;
  for (size_t i = 0; i < kAccounts.size(); ++i) accounts.Set(kAccounts[i].record, S(edits_[i]->text()));
  switch (SaveParacAccounts(accounts)) {
    case ParacSave::kSaved:
      break;
    case ParacSave::kInUse:
      shell::WARNING("Un altro operatore sta modificando le 'preferenze' !\rRiprovare la modifica più tardi.");
      break;
    case ParacSave::kWriteFailed:
      shell::ERROR("Errore nella scrittura dei conti predefiniti (PARAC) !");
      break;
  }
}

}  // namespace settings
