#include "settings/tp_age.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "base/globals.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "settings/prefs_util.h"
#include "ui/vantissle.h"

namespace settings {

TP_AGE::TP_AGE(QWidget* owner) : PreferencePage(owner) {
  setObjectName("TP_AGE");
  ccbiva_ = new QComboBox(this);
  ccbiva_->setObjectName("CCBIVA");
  FillVatCombo(*ccbiva_, VatEntries());
  cenas_ = new ui::VANTISSLE(this);
  cenas_->setObjectName("CENAS");
  critac_ = new ui::VANTISSLE(this);
  critac_->setObjectName("CRITAC");
  ccopie_ = new QLineEdit(this);
  ccopie_->setObjectName("CCOPIE");
  ccopie_->setMaxLength(2);
  ccopie_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), ccopie_));
  auto* grid = new QGridLayout(this);
  AddLabelled(*grid, 0, 0, "Iva su provvigione", "FIXEDTEXT1", ccbiva_);
  AddLabelled(*grid, 1, 0, "E.N.A.S.A.R.C.O.", "FTENA", cenas_);
  grid->addWidget(new QLabel("%", this), 1, 2);
  AddLabelled(*grid, 2, 0, "Ritenuta d' acconto", "FIXEDTEXT3", critac_);
  grid->addWidget(new QLabel("%", this), 2, 2);
  AddLabelled(*grid, 3, 0, "copie di Fatture", "FTCOPIE", ccopie_);
  grid->setRowStretch(4, 1);

  const shell::GlobalSettings& s = shell::Glob().settings;
  SelectVatCode(*ccbiva_, s.ivaProv);
  // A rate never set shows empty, not "0".
  cenas_->setText(s.enasarco == 0 ? QString() : DecimalText(s.enasarco));
  critac_->setText(s.ritAcc == 0 ? QString() : DecimalText(s.ritAcc));
  ccopie_->setText(Q(s.copieAge));
}

void TP_AGE::SALVA() {
  shell::GlobalSettings& s = shell::Glob().settings;
  s.ivaProv = SelectedVatCode(*ccbiva_);
  s.enasarco = rt::ValItalian(S(cenas_->text()));
  s.ritAcc = rt::ValItalian(S(critac_->text()));
  s.copieAge = rt::AllTrim(S(ccopie_->text()));
}

}  // namespace settings
