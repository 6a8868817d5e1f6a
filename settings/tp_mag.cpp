#include "settings/tp_mag.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpinBox>
#include <array>
#include <cmath>

#include "base/globals.h"
#include "base/rwvalini.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "settings/prefs_util.h"

namespace settings {
namespace tp_mag_internal {

// What the barcode terminal does with an item code it does not know.
constexpr std::array<const char*, 3> kUnknownItems = {"IGNORA", "INSERIMENTO MANUALE", "INSERIMENTO AUTOMATICO"};

int MarginPosition(double margin) { return static_cast<int>(rt::Int(rt::Round(100 + margin * 10, 6))); }

}  // namespace tp_mag_internal

TP_MAG::TP_MAG(QWidget* owner) : PreferencePage(owner) {
  setObjectName("TP_MAG");
  const auto check = [this](const char* text, const char* name) {
    auto* c = new QCheckBox(text, this);
    c->setObjectName(name);
    return c;
  };
  const auto combo = [this](const char* name) {
    auto* c = new QComboBox(this);
    c->setObjectName(name);
    return c;
  };
  cunita_ = new QLineEdit(this);
  cunita_->setObjectName("CUNITA");
  cunita_->setMaxLength(3);
  ccblistino_ = combo("CCBLISTINO");
  ccblistino_->setEditable(true);
  ccblistino_->addItems({"1", "2", "3", "4"});
  cbiva1_ = check("Listino 1 con Iva", "CBIVA1");
  rbd2_ = new QRadioButton("2", this);
  rbd2_->setObjectName("RBD2");
  rbd5_ = new QRadioButton("5", this);
  rbd5_->setObjectName("RBD5");
  cbqdec_ = combo("CBQDEC");
  for (int d = 0; d <= 3; ++d) cbqdec_->addItem(QString::number(d), d);
  cbgmeno_ = check("Giacenza negativa", "CBGMENO");
  cbmodes_ = check("Descrizione articoli + modello", "CBMODES");
  cbsconti_ = check("Sconti su ogni articolo", "CBSCONTI");
  cbnonc_ = combo("CBNONC");
  for (size_t i = 0; i < tp_mag_internal::kUnknownItems.size(); ++i) {
    cbnonc_->addItem(tp_mag_internal::kUnknownItems[i], static_cast<int>(i));
  }
  sldpi_ = new QLineEdit(this);
  sldpi_->setObjectName("SLDPI");
  sldpi_->setAlignment(Qt::AlignRight);
  sldpi_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this));
  slgap_ = new QLineEdit(this);
  slgap_->setObjectName("SLGAP");
  slgap_->setAlignment(Qt::AlignRight);
  slgap_->setReadOnly(true);
  vs1_ = new QSpinBox(this);
  vs1_->setObjectName("VS1");
  vs1_->setRange(0, 200);
  // Only the arrows matter: the margin is shown in SLGAP.
  vs1_->setFixedWidth(vs1_->sizeHint().height());

  auto* stock = new QGroupBox("Magazzino", this);
  stock->setObjectName("GB_STANDARD");
  auto* sg = new QGridLayout(stock);
  AddLabelled(*sg, 0, 0, "Unità di misura articoli", "FIXEDTEXT2", cunita_);
  AddLabelled(*sg, 1, 0, "Listino", "SCLISTINO", ccblistino_);
  sg->addWidget(cbiva1_, 1, 2);
  auto* decimals = new QHBoxLayout;
  decimals->addWidget(rbd2_);
  decimals->addWidget(rbd5_);
  AddLabelled(*sg, 2, 0, "N° decimali nel costo/prezzo degli Articoli", "FTDECIMALI", rbd2_);
  sg->addLayout(decimals, 2, 1);
  AddLabelled(*sg, 3, 0, "N° decimali nelle Q.tà", "FTDECIQ", cbqdec_);
  sg->addWidget(cbgmeno_, 4, 0);
  sg->addWidget(cbmodes_, 4, 1);
  sg->addWidget(cbsconti_, 4, 2);
  AddLabelled(*sg, 5, 0, "Articoli sconosciuti", "FTUNK", cbnonc_);
  auto* labels = new QGroupBox("Stampa Etichette", this);
  labels->setObjectName("GBETI");
  auto* lg = new QGridLayout(labels);
  AddLabelled(*lg, 0, 0, "Risoluzione", "FTRIS", sldpi_);
  lg->addWidget(new QLabel("d.p.i.", labels), 0, 2);
  AddLabelled(*lg, 1, 0, "Margine superiore mm.", "FTMARGINE", slgap_);
  lg->addWidget(vs1_, 1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(stock);
  layout->addWidget(labels);
  POSTINIT();
  connect(vs1_, &QSpinBox::valueChanged, this, &TP_MAG::VERTICALSPIN);
}

void TP_MAG::POSTINIT() {
  const shell::GlobalSettings& s = shell::Glob().settings;
  cunita_->setText(Q(s.um));
  ccblistino_->setCurrentText(Q(s.listino));
  cbmodes_->setChecked(s.moDes);
  cbiva1_->setChecked(s.iva1);
  cbsconti_->setChecked(s.sconti);
  cbgmeno_->setChecked(s.giacenzaMeno);
  (s.twoDeci ? rbd2_ : rbd5_)->setChecked(true);
  cbqdec_->setCurrentIndex(cbqdec_->findData(s.quantityDecimals));
  const std::vector<std::string> local =
      shell::RWVALINI(false, false, {{"Term", "AutoIt", {}}, {"Prf", "ResPrt", {}}, {"Prf", "GaPrt", {}}});
  // A stored choice outside the list shows no choice, and saving then keeps it.
  cbnonc_->setCurrentIndex(cbnonc_->findData(static_cast<int>(rt::Val(local[0]))));
  sldpi_->setText(Q(local[1]));
  slgap_->setText(Q(local[2]));
  position_ = tp_mag_internal::MarginPosition(rt::Val(local[2]));
  {
    const QSignalBlocker quiet(vs1_);
    vs1_->setValue(position_);
  }
  if (!Administrator()) {
    cbiva1_->setEnabled(false);
    cbgmeno_->setEnabled(false);
  }
}

void TP_MAG::VERTICALSPIN(int position) {
  if (position == position_) return;
  const double step = position > position_ ? 0.1 : -0.1;
  const double margin = rt::Round(rt::Val(S(slgap_->text())) + step, 1);
  slgap_->setText(Q(rt::FormatFixed(margin, 1)));
  position_ = static_cast<int>(rt::Int(rt::Round(position_ + step * 10, 6)));
  const QSignalBlocker quiet(vs1_);
  vs1_->setValue(position_);
}

void TP_MAG::SALVA() {
  shell::GlobalSettings& s = shell::Glob().settings;
  s.um = S(cunita_->text());
  s.listino = S(ccblistino_->currentText());
  s.twoDeci = rbd2_->isChecked();
  const QVariant decimals = cbqdec_->currentData();
  s.quantityDecimals = decimals.isValid() ? decimals.toInt() : 0;
  s.giacenzaMeno = cbgmeno_->isChecked();
  s.iva1 = cbiva1_->isChecked();
  s.sconti = cbsconti_->isChecked();
  s.moDes = cbmodes_->isChecked();
  std::vector<shell::IniEntry> local;
  if (cbnonc_->currentIndex() >= 0) {
    local.push_back({"Term", "AutoIt", std::to_string(cbnonc_->currentData().toInt())});
  }
  local.push_back({"Prf", "ResPrt", rt::AllTrim(S(sldpi_->text()))});
  local.push_back({"Prf", "GaPrt", rt::AllTrim(S(slgap_->text()))});
  shell::RWVALINI(true, false, local);
}

}  // namespace settings
