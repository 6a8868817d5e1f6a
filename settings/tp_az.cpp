#include "settings/tp_az.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "base/checkcf.h"
#include "base/checkiva.h"
#include "base/checkmail.h"
#include "base/gestglobini.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "base/rwvalini.h"
#include "platform/rt/text.h"
#include "settings/gestfiscini.h"
#include "settings/prefs_util.h"

namespace settings {
namespace tp_az_internal {

// Edits whose text the page shows in upper case.
class UpperValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    return Acceptable;
  }
};

// A company's fiscal code: a person's 16 characters with their check
// letter, or an entity's 11 digits with the check digit of a VAT number.
bool ValidCompanyFiscalCode(const std::string& code) {
  if (code.size() == 11) return shell::CHECKIVA(code, "IT");
  return code.size() == 16 && shell::CHECKCF(code);
}

}  // namespace tp_az_internal

QLineEdit* TP_AZ::Edit(const char* name) {
  auto* e = new QLineEdit(this);
  e->setObjectName(name);
  return e;
}

TP_AZ::TP_AZ(const PreferencesEnv& env, QWidget* owner) : PreferencePage(owner), mainSiteRenamed_(env.mainSiteRenamed) {
  setObjectName("TP_AZ");
  // PREINIT: the sites, before the controls.
  if (env.siteNames) sites_ = env.siteNames();

  auto* upper = new tp_az_internal::UpperValidator(this);
  crsoc_ = Edit("CRSOC");
  crsoc_->setEnabled(false);
  QFont bold = crsoc_->font();
  bold.setBold(true);
  crsoc_->setFont(bold);
  cbpers_ = new QCheckBox("Persona fisica", this);
  cbpers_->setObjectName("CBPERS");
  ccogno_ = Edit("CCOGNO");
  ccogno_->setValidator(upper);
  cnome_ = Edit("CNOME");
  cnome_->setValidator(upper);
  cindirizzo_ = Edit("CINDIRIZZO");
  ccap_ = Edit("CCAP");
  ccap_->setMaxLength(5);
  ccap_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this));
  ccitta_ = Edit("CCITTA");
  cprov_ = Edit("CPROV");
  cprov_->setMaxLength(2);
  cprov_->setValidator(upper);
  cpivan_ = Edit("CPIVAN");
  cpivan_->setMaxLength(2);
  cpivan_->setValidator(upper);
  cpivan_->setReadOnly(true);
  cpivan_->installEventFilter(this);
  cpiva_u_ = Edit("CPIVA_U");
  cpiva_u_->setReadOnly(true);
  ccf_u_ = Edit("CCF_U");
  ctel_ = Edit("CTEL");
  caltrire_ = Edit("CALTRIRE");
  cmail_ = Edit("CMAIL");
  creap_ = Edit("CREAP");
  creap_->setMaxLength(2);
  creap_->setValidator(upper);
  crean_ = Edit("CREAN");
  ccapsoc_ = Edit("CCAPSOC");
  ccapsoc_->setAlignment(Qt::AlignRight);
  cdunin_ = new QCheckBox("Socio Unico", this);
  cdunin_->setObjectName("CDUNIN");
  ccbiva_ = new QComboBox(this);
  ccbiva_->setObjectName("CCBIVA");
  crefisu_ = Edit("CREFISU");
  crefisu_->setValidator(upper);
  csiau_ = Edit("CSIAU");
  cb_sedep_ = new QComboBox(this);
  cb_sedep_->setObjectName("CB_SEDEP");
  // The site chosen is the main one: the till sells from it, and a document
  // at it books the same stock as one without a site.
  cb_sedep_->setToolTip(QString::fromUtf8("Sede o magazzino principale: vi si muove la merce del banco e dei "
                                          "documenti senza sede"));

  auto* frame = new QGroupBox("Azienda", this);
  frame->setObjectName("GB_AZIENDA");
  auto* grid = new QGridLayout(frame);
  grid->addWidget(crsoc_, 0, 0, 1, 6);
  auto* person = new QGroupBox(frame);
  person->setObjectName("GBPERSF");
  auto* pg = new QGridLayout(person);
  pg->addWidget(cbpers_, 0, 0, 1, 2);
  ftcogno_ = AddLabelled(*pg, 1, 0, "Cognome", "FTCOGNO", ccogno_);
  ftnome_ = AddLabelled(*pg, 2, 0, "Nome", "FTNOME", cnome_);
  grid->addWidget(person, 1, 0, 3, 2);
  AddLabelled(*grid, 1, 2, "Indirizzo", "FTIND", cindirizzo_, 3);
  AddLabelled(*grid, 2, 2, "Cap", "FTCAP", ccap_);
  AddLabelled(*grid, 2, 4, "Città", "FTCITTA", ccitta_);
  AddLabelled(*grid, 3, 2, "Prov.", "SLPROV", cprov_);
  auto* ftpiva = new QLabel("Partita I.v.a.", frame);
  ftpiva->setObjectName("FTPIVAU");
  ftpiva->setBuddy(cpiva_u_);
  grid->addWidget(ftpiva, 4, 0);
  grid->addWidget(cpivan_, 4, 1);
  grid->addWidget(cpiva_u_, 4, 2, 1, 2);
  ftcfu_ = AddLabelled(*grid, 4, 4, "C.F.", "FTCFU", ccf_u_);
  AddLabelled(*grid, 5, 0, "Telefono", "FTTEL", ctel_);
  AddLabelled(*grid, 5, 2, "Altri recapiti", "FTALTRIRE", caltrire_, 3);
  AddLabelled(*grid, 6, 0, "e.mail", "FTMAIL", cmail_, 5);
  const auto box = [frame](const char* title, const char* name, std::initializer_list<QWidget*> fields) {
    auto* g = new QGroupBox(title, frame);
    g->setObjectName(name);
    auto* l = new QHBoxLayout(g);
    for (QWidget* w : fields) l->addWidget(w);
    return g;
  };
  grid->addWidget(box("n. REA", "GBREA", {creap_, crean_}), 7, 0, 1, 2);
  grid->addWidget(box("Capitale Sociale", "GBCAPSOC", {ccapsoc_}), 7, 2);
  grid->addWidget(box("", "GBUNIN", {cdunin_}), 7, 3);
  grid->addWidget(box("I.v.a. standard", "GBIVA", {ccbiva_}), 7, 4, 1, 2);
  grid->addWidget(box("Regime fiscale", "GBREFIS", {crefisu_}), 8, 0, 1, 2);
  grid->addWidget(box("Codice S.I.A.", "GBSIA", {csiau_}), 8, 2);
  auto* sites = new QGroupBox("Sedi Multiple", frame);
  sites->setObjectName("GB_MSEDE");
  auto* sl = new QGridLayout(sites);
  AddLabelled(*sl, 0, 0, "Sede / Mag. Principale", "FT_SEDEP", cb_sedep_);
  grid->addWidget(sites, 8, 3, 1, 3);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(frame);

  FillVatCombo(*ccbiva_, VatEntries());
  for (const std::string& s : sites_) cb_sedep_->addItem(Q(rt::AllTrim(s)));
  cb_sedep_->model()->sort(0);
  // The blank entry leaves the main site unnamed.
  cb_sedep_->insertItem(0, QString());
  cb_sedep_->setCurrentIndex(-1);
  connect(cbpers_, &QCheckBox::clicked, this, [this] { BUTTONCLICK(); });
  POSTINIT(env);
}

void TP_AZ::POSTINIT(const PreferencesEnv& env) {
  const shell::GlobalSettings& s = shell::Glob().settings;
  crsoc_->setText(Q(env.companyName));
  cindirizzo_->setText(Q(s.via));
  ccap_->setText(Q(s.cap));
  ccitta_->setText(Q(s.citta));
  cprov_->setText(Q(s.prov));
  ctel_->setText(Q(s.tel));
  cmail_->setText(Q(s.mail));
  cpivan_->setText(Q(rt::SubStr(env.companyVat, 1, 2)));
  cpiva_u_->setText(Q(rt::SubStr(env.companyVat, 3)));
  csiau_->setText(Q(s.sia));
  ccf_u_->setText(Q(s.cfu));
  crefisu_->setText(Q(s.reFisc));
  ShowFiscalCode();
  caltrire_->setText(Q(shell::RWVALINI(false, true, {{"MSede", "AltriR", {}}})[0]));
  // A main site no longer among the sites is shown all the same, so that
  // saving the page keeps it.
  if (!s.sedeP.empty() && cb_sedep_->findText(Q(s.sedeP)) < 0) cb_sedep_->addItem(Q(s.sedeP));
  cb_sedep_->setCurrentIndex(cb_sedep_->findText(Q(s.sedeP)));
  SelectVatCode(*ccbiva_, s.iva);
  const FiscalData f = GESTFISCINI(true);
  cbpers_->setChecked(f.naturalPerson);
  ccogno_->setText(Q(f.surname));
  cnome_->setText(Q(f.firstName));
  const auto [office, number] = SplitRea(f.rea);
  creap_->setText(Q(office));
  crean_->setText(Q(number));
  ccapsoc_->setText(Q(f.shareCapital));
  cdunin_->setChecked(f.soleShareholder);

  if (!Administrator()) {
    for (QWidget* w : std::initializer_list<QWidget*>{cbpers_, ftcogno_, ftnome_, cdunin_, ccbiva_, cb_sedep_}) {
      w->setEnabled(false);
    }
    for (QLineEdit* e : {ccogno_, cnome_, cindirizzo_, ccap_, ccitta_, cprov_, ctel_, caltrire_, cmail_, ccf_u_,
                         csiau_, crefisu_, creap_, crean_, ccapsoc_}) {
      e->setReadOnly(true);
    }
    return;
  }
  const bool person = cbpers_->isChecked();
  ccapsoc_->setEnabled(!person);
  cdunin_->setEnabled(!person);
  ftcogno_->setEnabled(person);
  ftnome_->setEnabled(person);
  ccogno_->setReadOnly(!person);
  cnome_->setReadOnly(!person);
}

void TP_AZ::BUTTONCLICK() {
  const bool person = cbpers_->isChecked();
  ftcogno_->setEnabled(person);
  ftnome_->setEnabled(person);
  if (!person) {
    ccogno_->clear();
    cnome_->clear();
  }
  ccogno_->setReadOnly(!person);
  cnome_->setReadOnly(!person);
  ccapsoc_->setEnabled(!person);
  cdunin_->setEnabled(!person);
}

void TP_AZ::ShowFiscalCode() {
  const bool spanish = cpivan_->text() == "ES";
  ftcfu_->setVisible(!spanish);
  ccf_u_->setVisible(!spanish);
}

bool TP_AZ::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cpivan_ && event->type() == QEvent::FocusOut) ShowFiscalCode();
  return PreferencePage::eventFilter(watched, event);
}

QWidget* TP_AZ::CHECK() {
  // Only what the operator typed: a value loaded as it was is stored as it
  // was, and an operator who cannot change the page is never stopped by it.
  if (ccf_u_->isModified() && !ccf_u_->isHidden()) {
    const std::string code = rt::Upper(rt::AllTrim(S(ccf_u_->text())));
    if (!code.empty() && !tp_az_internal::ValidCompanyFiscalCode(code)) {
      return Refuse(ccf_u_, "Il codice fiscale dell'azienda (C.F.) non è valido !\r"
                            "Indicare 16 caratteri, o le 11 cifre per una società.");
    }
  }
  if (cmail_->isModified()) {
    const std::string mail = rt::AllTrim(S(cmail_->text()));
    if (!mail.empty() && !shell::PlausibleMail(mail)) {
      return Refuse(cmail_, "L'indirizzo e.mail dell'azienda non è valido !");
    }
  }
  return nullptr;
}

void TP_AZ::SALVA() {
  shell::GlobalSettings& s = shell::Glob().settings;
  s.via = S(cindirizzo_->text());
  s.cap = S(ccap_->text());
  s.citta = S(ccitta_->text());
  s.prov = S(cprov_->text());
  s.tel = S(ctel_->text());
  s.mail = S(cmail_->text());
  s.sia = S(csiau_->text());
  s.cfu = ccf_u_->isModified() ? rt::Upper(rt::AllTrim(S(ccf_u_->text()))) : S(ccf_u_->text());
  s.reFisc = S(crefisu_->text());
  SaveMainSite(rt::AllTrim(S(cb_sedep_->currentText())));
  shell::RWVALINI(true, true, {{"MSede", "AltriR", rt::AllTrim(S(caltrire_->text()))}});
  s.iva = SelectedVatCode(*ccbiva_);
  FiscalData f;
  f.naturalPerson = cbpers_->isChecked();
  f.surname = rt::AllTrim(S(ccogno_->text()));
  f.firstName = rt::AllTrim(S(cnome_->text()));
  f.rea = JoinRea(S(creap_->text()), rt::AllTrim(S(crean_->text())));
  f.shareCapital = rt::AllTrim(S(ccapsoc_->text()));
  f.soleShareholder = cdunin_->isChecked();
  GESTFISCINI(false, f);
}

// The stock of the main site is kept in rows without a name, and its
// documents name it with a blank: naming it anew moves those rows (and
// relabels that history) first, so that every site keeps its stock; the name
// stays as it was when they could not be moved.
void TP_AZ::SaveMainSite(const std::string& site) {
  shell::CurrentMainSite();  // renamed meanwhile by another workstation: the rows are under that name
  std::string& main = shell::Glob().settings.sedeP;
  if (site == rt::AllTrim(main)) return;
  if (mainSiteRenamed_ && !mainSiteRenamed_(main, site)) {
    shell::ERROR("Impossibile spostare le giacenze della sede principale:\rarticoli o documenti in uso da un "
                 "altro operatore, riprovare più tardi.\rLa sede principale resta " +
                 (rt::AllTrim(main).empty() ? std::string("non indicata.") : "\"" + rt::AllTrim(main) + "\"."));
    return;
  }
  main = site;
  shell::IMSG("La sede principale è ora " + (site.empty() ? std::string("non indicata") : "\"" + site + "\"") +
              ".\rLe altre postazioni la useranno dalla loro prossima registrazione.");
}

}  // namespace settings
