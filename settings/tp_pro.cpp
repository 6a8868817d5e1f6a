#include "settings/tp_pro.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>

#include "base/globals.h"
#include "platform/rt/number.h"
#include "settings/prefs_util.h"

namespace settings {

TP_PRO::TP_PRO(QWidget* owner) : PreferencePage(owner) {
  setObjectName("TP_PRO");
  const auto edit = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight);
    return e;
  };
  ccorast_ = edit("CCORAST");
  corastm_ = edit("CORASTM");
  corastu_ = edit("CORASTU");
  auto* grid = new QGridLayout(this);
  AddLabelled(*grid, 0, 0, "Costo ora standard €", "FTORAST", ccorast_);
  AddLabelled(*grid, 1, 0, "Ora standard macchina h.", "FTORASTM", corastm_);
  AddLabelled(*grid, 2, 0, "Ora standard utensile h.", "FTORASTU", corastu_);
  // This workstation's choice of menu bar: the manufacturing one holds the
  // bills of materials, job orders, work sheets and lots.
  produzione_ = new QCheckBox(QString::fromUtf8("&Menu della produzione su questo computer (distinte base, "
                                                "commesse, fogli di lavoro, lotti): dal prossimo avvio"),
                              this);
  produzione_->setObjectName("CPRODUZIONE");
  grid->addWidget(produzione_, 3, 0, 1, 2);
  grid->setRowStretch(4, 1);

  const shell::GlobalSettings& s = shell::Glob().settings;
  ccorast_->setText(DecimalText(s.oraSt));
  corastm_->setText(DecimalText(s.oraStM));
  corastu_->setText(DecimalText(s.oraStU));
  produzione_->setChecked(s.produzione);
  if (!Administrator()) {
    for (QLineEdit* e : {ccorast_, corastm_, corastu_}) e->setEnabled(false);
  }
}

void TP_PRO::SALVA() {
  shell::GlobalSettings& s = shell::Glob().settings;
  s.oraSt = rt::ValItalian(S(ccorast_->text()));
  s.oraStM = rt::ValItalian(S(corastm_->text()));
  s.oraStU = rt::ValItalian(S(corastu_->text()));
  s.produzione = produzione_->isChecked();
}

}  // namespace settings
