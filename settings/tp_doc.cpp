#include "settings/tp_doc.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>

#include "base/checkmail.h"
#include "base/globals.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "settings/prefs_util.h"

namespace settings {
namespace tp_doc_internal {

// A number of copies: 0, a text that is not a number and a negative number
// all mean one copy.
int Copies(const QString& text) {
  const double n = rt::Val(S(text));
  return n < 1 ? 1 : static_cast<int>(n);
}

}  // namespace tp_doc_internal

TP_DOC::TP_DOC(QWidget* owner) : PreferencePage(owner) {
  setObjectName("TP_DOC");
  const auto edit = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    return e;
  };
  const auto check = [this](const char* text, const char* name) {
    auto* c = new QCheckBox(text, this);
    c->setObjectName(name);
    return c;
  };
  ccopie_ = edit("CCOPIE");
  ccopie_->setMaxLength(2);
  ccopiec_ = edit("CCOPIEC");
  ccopiec_->setMaxLength(2);
  cbrifor_ = check("Rif. Ordini nei DDT e Fatt.", "CBRIFOR");
  cbscano_ = check("Scadenze e importi nelle note", "CBSCANO");
  cbtrasp_ = check("N° colli, data, ora nelle fatture immediate", "CBTRASP");
  cbnote_ = check("Note clienti nelle Fatture e DDT", "CBNOTE");
  cbcostoddt_ = check("Costi nei DDT", "CBCOSTODDT");
  ccodaz_ = edit("CCODAZ");
  cpec_ = edit("CPEC");
  cpassp_ = edit("CPASSP");
  cpassp_->setEchoMode(QLineEdit::Password);
  csdip_ = edit("CSDIP");
  cbifatfm_ = check("Importa articoli fuori magazzino", "CBIFATFM");

  auto* prints = new QGroupBox("Stampe", this);
  prints->setObjectName("GB_STAMPA");
  auto* pg = new QGridLayout(prints);
  AddLabelled(*pg, 0, 0, "copie di Fatture e DDT", "FTCOPIE", ccopie_);
  AddLabelled(*pg, 1, 0, "copie di Cedolini", "FTCOPIEC", ccopiec_);
  int row = 2;
  for (QCheckBox* c : {cbrifor_, cbscano_, cbtrasp_, cbnote_, cbcostoddt_}) pg->addWidget(c, row++, 0, 1, 2);
  auto* einvoice = new QGroupBox("Fatture elettroniche", this);
  einvoice->setObjectName("GB_FATEL");
  auto* eg = new QGridLayout(einvoice);
  AddLabelled(*eg, 0, 0, "Codice identificativo azienda", "FTCODAZ", ccodaz_);
  AddLabelled(*eg, 1, 0, "P.E.C.", "FTPEC", cpec_);
  AddLabelled(*eg, 2, 0, "Password P.E.C.", "FTPASSP", cpassp_);
  AddLabelled(*eg, 3, 0, "P.E.C. SDI", "FTSDIP", csdip_);
  eg->addWidget(cbifatfm_, 4, 0, 1, 2);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(prints);
  layout->addWidget(einvoice);
  POSTINIT();
}

void TP_DOC::POSTINIT() {
  const shell::GlobalSettings& s = shell::Glob().settings;
  ccopie_->setText(QString::number(s.copie));
  ccopiec_->setText(QString::number(s.copieC));
  cbrifor_->setChecked(s.rifOrd);
  cbtrasp_->setChecked(s.trasp);
  cbscano_->setChecked(s.scaNote);
  cbnote_->setChecked(s.noteF);
  cbcostoddt_->setChecked(s.costoDDT);
  cbifatfm_->setChecked(s.iFatFM);
  ccodaz_->setText(Q(s.codAz));
  cpec_->setText(Q(s.pec));
  cpassp_->setText(Q(s.pecP));
  csdip_->setText(Q(s.sdiP));
}

QWidget* TP_DOC::CHECK() {
  const std::string pec = rt::AllTrim(S(cpec_->text()));
  if (cpec_->isModified() && !pec.empty() && !shell::PlausibleMail(pec)) {
    return Refuse(cpec_, "L'indirizzo P.E.C. non è valido !");
  }
  return nullptr;
}

void TP_DOC::SALVA() {
  shell::GlobalSettings& s = shell::Glob().settings;
  s.copie = tp_doc_internal::Copies(ccopie_->text());
  s.copieC = tp_doc_internal::Copies(ccopiec_->text());
  s.rifOrd = cbrifor_->isChecked();
  s.trasp = cbtrasp_->isChecked();
  s.scaNote = cbscano_->isChecked();
  s.noteF = cbnote_->isChecked();
  s.costoDDT = cbcostoddt_->isChecked();
  s.iFatFM = cbifatfm_->isChecked();
  s.codAz = S(ccodaz_->text());
  s.pec = S(cpec_->text());
  s.pecP = S(cpassp_->text());
  s.sdiP = S(csdip_->text());
}

}  // namespace settings
