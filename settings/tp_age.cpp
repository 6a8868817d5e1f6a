#include "settings/tp_age.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "settings/prefs_util.h"
#include "ui/vantissle.h"

namespace settings {

TP_AGE::TP_AGE(QWidget* owner) : PreferencePage(owner) {
  setObjectName("TP_AGE");
  auto* vat = new QComboBox(this);
  vat->setObjectName("CCBIVA");
  FillVatCombo(*vat, VatEntries());
  auto* enasarco = new ui::VANTISSLE(this);
  enasarco->setObjectName("CENAS");
  auto* withholding = new ui::VANTISSLE(this);
  withholding->setObjectName("CRITAC");
  auto* copies = new QLineEdit(this);
  copies->setObjectName("CCOPIE");
  copies->setMaxLength(2);
  auto* grid = new QGridLayout(this);
  AddLabelled(*grid, 0, 0, "Iva su provvigione", "FIXEDTEXT1", vat);
  AddLabelled(*grid, 1, 0, "E.N.A.S.A.R.C.O.", "FTENA", enasarco);
  grid->addWidget(new QLabel("%", this), 1, 2);
  AddLabelled(*grid, 2, 0, "Ritenuta d' acconto", "FIXEDTEXT3", withholding);
  grid->addWidget(new QLabel("%", this), 2, 2);
  AddLabelled(*grid, 3, 0, "copie di Fatture", "FTCOPIE", copies);
  grid->setRowStretch(4, 1);
}

}  // namespace settings
