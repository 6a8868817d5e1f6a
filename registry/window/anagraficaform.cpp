#include "registry/window/anagraficaform.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "base/globals.h"
#include "base/msgbox.h"
#include "base/setdiz.h"
#include "data/lockr.h"
#include "platform/gui/data_browser.h"
#include "platform/gui/function_keys.h"
#include "platform/rt/text.h"
#include "registry/contacts.h"
#include "registry/expocli.h"
#include "registry/window/anagraficamemo.h"
#include "registry/window/anamovi.h"
#include "registry/window/contaform.h"
#include "registry/window/registry_window_env.h"
#include "registry/window/window_text.h"
#include "ui/form_look.h"
#include "ui/images.h"
#include "ui/upper_edit.h"

namespace registry {
namespace {

using window_text::ToQ;
using window_text::TermQ;

std::string S(const QLineEdit* e) { return e->text().toStdString(); }

// A key no subject has: the contacts of a subject not stored yet.
constexpr const char* kNoSubject = "qqzzzççç";

constexpr const char* kUnavailable = "non ancora disponibile";
// Said when the form opens without the subject's lock, and at each save.
constexpr const char* kLockedOut =
    "Il soggetto è utilizzato da un altro operatore !\rNon sarà possibile effettuare modifiche.";

// Edits of the fields, in reading order.
constexpr const char* kFieldEdits[] = {"CNOME", "CPIVA_N", "CPIVA", "CCF", "CRAGSOC", "CINDIRIZZO",
                                       "CCAP",  "CCITTA",  "CPROV", "CNOTE"};

}  // namespace

ANAGRAFICAFORM::ANAGRAFICAFORM(QWidget* owner, ANAGRAFI& table, Kind kind, int mode)
    : ui::DetailDialog("", owner),
      table_(table),
      kind_(kind),
      saveState_(mode == 0 ? 0 : 2),
      contacts_(std::make_unique<ANACON>()),
      contactList_(new gui::DataBrowser(this)) {
  setObjectName("ANAGRAFICAFORM");
  AddBarButton("MOVI", "GRAFICO", TermQ(10));
  AddBarButton("INFO", "NOTEECO", TermQ(52));
  AddBarButton("MEMO", "NOTE", TermQ(164));
  AddBarButton("NUOVO", "NUOVO", "F2 - " + TermQ(2) + " " + TermQ(51));
  AddBarButton("MODIFICA", "MODIFICA", "F3 - " + TermQ(3) + " " + TermQ(51));
  AddBarButton("ELIMINA", "ELIMINA", "F6 - " + TermQ(4) + " " + TermQ(51));
  SetHelpTopic("Anagrafica dettaglio");
  connect(Button("MOVI"), &QPushButton::clicked, this, [this] { Run("MOVI", &ANAGRAFICAFORM::MOVI); });
  connect(Button("INFO"), &QPushButton::clicked, this, [this] { Run("INFO", &ANAGRAFICAFORM::INFO); });
  connect(Button("MEMO"), &QPushButton::clicked, this, [this] { Run("MEMO", &ANAGRAFICAFORM::MEMO); });
  connect(Button("NUOVO"), &QPushButton::clicked, this, [this] { Run("NUOVO", &ANAGRAFICAFORM::NUOVO); });
  connect(Button("MODIFICA"), &QPushButton::clicked, this, [this] { Run("MODIFICA", &ANAGRAFICAFORM::MODIFICA); });
  connect(Button("ELIMINA"), &QPushButton::clicked, this, [this] { Run("ELIMINA", &ANAGRAFICAFORM::ELIMINA); });

  // Fields, in reading order.
  auto label = [this](const char* name, const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    l->setBuddy(buddy);
    return l;
  };
  QLineEdit* cnome = AddEdit("CNOME", static_cast<int>(kNomeWidth), true);
  QFont bold = cnome->font();
  bold.setBold(true);
  cnome->setFont(bold);
  QLineEdit* cpivaN = AddEdit("CPIVA_N", 2, true);
  // Two letters: the line edit's standard width would show a dozen.
  cpivaN->setFixedWidth(ui::FieldWidthFor(*cpivaN, 3));
  QLineEdit* cpiva = AddEdit("CPIVA", 11, false);
  QLineEdit* ccf = AddEdit("CCF", 16, true);
  QLineEdit* cragsoc = AddEdit("CRAGSOC", 80, false);
  QLineEdit* cindirizzo = AddEdit("CINDIRIZZO", 120, false);
  QLineEdit* ccap = AddEdit("CCAP", 5, false);
  QLineEdit* ccitta = AddEdit("CCITTA", 80, false);
  QLineEdit* cprov = AddEdit("CPROV", 25, true);
  QLineEdit* cnote = AddEdit("CNOTE", 200, false);
  scPiva_ = label("SC_PIVA", TermQ(46), cpiva);
  scCf_ = label("SC_CF", "Cod. Fiscale", ccf);

  auto* row = new QHBoxLayout;
  row->addWidget(label("SC_NOME", TermQ(45), cnome));
  row->addWidget(cnome, 1);
  Form()->addLayout(row, 0, 0);
  row = new QHBoxLayout;
  row->addWidget(scPiva_);
  row->addWidget(cpivaN);
  row->addWidget(cpiva);
  row->addWidget(scCf_);
  row->addWidget(ccf);
  row->addStretch();
  Form()->addLayout(row, 1, 0);
  row = new QHBoxLayout;
  row->addWidget(label("SC_RAG_SOC", TermQ(49), cragsoc));
  row->addWidget(cragsoc, 1);
  Form()->addLayout(row, 2, 0);
  row = new QHBoxLayout;
  row->addWidget(label("SC_INDIRIZZO", TermQ(50), cindirizzo));
  row->addWidget(cindirizzo, 1);
  Form()->addLayout(row, 3, 0);
  row = new QHBoxLayout;
  row->addWidget(label("SC_CAP", "Cap", ccap));
  row->addWidget(ccap);
  row->addWidget(label("SC_CITTA", TermQ(47), ccitta));
  row->addWidget(ccitta, 1);
  row->addWidget(label("SC_PROV", "Provincia", cprov));
  row->addWidget(cprov);
  Form()->addLayout(row, 4, 0);

  // The contacts list with its priority buttons.
  row = new QHBoxLayout;
  auto* arrows = new QVBoxLayout;
  QPushButton* up = ui::MakeImageButton(this, "CONTOSU", ui::Bitmap("SU"), "Aumenta la priorità");
  QPushButton* down = ui::MakeImageButton(this, "CONTOGIU", ui::Bitmap("GIU"), "Decrementa la priorità");
  for (QPushButton* b : {up, down}) b->setAutoDefault(false);
  connect(up, &QPushButton::clicked, this, [this] { Run("CONTOSU", &ANAGRAFICAFORM::CONTOSU); });
  connect(down, &QPushButton::clicked, this, [this] { Run("CONTOGIU", &ANAGRAFICAFORM::CONTOGIU); });
  arrows->addWidget(up);
  arrows->addWidget(down);
  arrows->addStretch();
  row->addLayout(arrows);
  contactList_->setObjectName("ANACOBROW");
  contactList_->SetServer(contacts_.get());
  contactList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  contactList_->setSelectionBehavior(QAbstractItemView::SelectRows);
  contactList_->setTabKeyNavigation(false);
  // The first column has no caption: an empty one would show the field's name.
  contactList_->AddColumn(gui::DataColumn::Field("DESCRIZ", "", 16).SetCaption(""));
  contactList_->AddColumn(gui::DataColumn::Field("TIPO", "Tipo", 14));
  contactList_->AddColumn(gui::DataColumn::Field("TEL", "Telefono", 19));
  contactList_->AddColumn(gui::DataColumn::Field("EMAIL", "Email", 33));
  connect(contactList_, &gui::DataBrowser::cellDoubleClicked, this, [this] { Run("MODIFICA", &ANAGRAFICAFORM::MODIFICA); });
  row->addWidget(contactList_, 1);
  Form()->addLayout(row, 5, 0);

  row = new QHBoxLayout;
  row->addWidget(label("SC_NOTE", TermQ(164), cnote));
  row->addWidget(cnote, 1);
  Form()->addLayout(row, 6, 0);

  cbt1_ = new QCheckBox(TermQ(32), this);
  cbt2_ = new QCheckBox(TermQ(34), this);
  cbt3_ = new QCheckBox("Altro", this);
  cbt5_ = new QCheckBox(TermQ(36), this);
  row = new QHBoxLayout;
  for (auto [box, name] : {std::pair{cbt1_, "CBT1"}, {cbt2_, "CBT2"}, {cbt3_, "CBT3"}, {cbt5_, "CBT5"}}) {
    box->setObjectName(name);
    connect(box, &QCheckBox::clicked, this, [this, box = box] { BUTTONCLICK(box); });
    row->addWidget(box);
  }
  row->addStretch();
  Form()->addLayout(row, 7, 0);

  // Reading order; the priority buttons come after the fields.
  QWidget* chain[] = {cnome,  cpivaN, cpiva,        ccf,   cragsoc, cindirizzo, ccap,   ccitta, cprov,
                      contactList_, cnote, cbt1_, cbt2_, cbt3_,   cbt5_,      up,     down};
  for (size_t i = 1; i < std::size(chain); ++i) setTabOrder(chain[i - 1], chain[i]);


  // Opening.
  DISABLEALLCONTROLS();
  for (const char* name : {"INFO", "MOVI"}) Button(name)->setEnabled(false);
  if (saveState_ != 0) {
    setWindowTitle(ToQ(rt::RTrim(table_.NOME())));
    ENABLEALLCONTROLS();
    cnome->setEnabled(false);
    Button("SALVA")->setEnabled(true);
    nameAccepted_ = true;
    vatCountry_ = table_.PIVA_N();
    lastVat_ = rt::AllTrim(table_.PIVA());
    loadedCf_ = rt::RTrim(table_.CF());
    SETCAPT();
    base_ = {LoadFields(table_), LoadFlags(table_)};
    ShowFields(base_.fields);
    flags_ = base_.flags;
    SET_BUTTON();
    storedName_ = table_.NOME();
    contacts_->ScopeTo(storedName_);
    if (!data::LOCKR(table_, 1)) {
      lockedOut_ = true;
      shell::WARNING(kLockedOut);
    }
  } else {
    setWindowTitle("Inserimento nuovo soggetto");
    Button("MEMO")->setEnabled(false);
    // The company's VAT number carries its country in front ("IT0123...").
    const std::string companyVat = shell::Glob().companyVat;
    vatCountry_ = companyVat.size() >= 2 ? companyVat.substr(0, 2) : "IT";
    SETCAPT();
    cnome->setEnabled(true);
    cpivaN->setText(ToQ(vatCountry_));
    contacts_->ScopeTo(kNoSubject);
    flags_.customer = kind_ == Kind::kCustomers;
    flags_.supplier = kind_ == Kind::kSuppliers;
    flags_.other = kind_ == Kind::kOthers;
    flags_.site = kind_ == Kind::kSites;
    flags_.carrier = kind_ == Kind::kCarriers;
    if (kind_ == Kind::kSites) {
      cragsoc->setText(ToQ(shell::Glob().companyName));
      cpiva->setText(ToQ(companyVat.size() > 2 ? companyVat.substr(2) : ""));
    }
  }
  contactList_->Refresh();
  SetContactButtons();
  SetKindBoxes();
  if (saveState_ == 0) cnome->setFocus();
  armed_ = true;
}

ANAGRAFICAFORM::~ANAGRAFICAFORM() = default;

QLineEdit* ANAGRAFICAFORM::AddEdit(const char* name, int maxLength, bool upper) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(name);
  edit->setMaxLength(maxLength);
  if (upper) ui::MakeUpperCase(edit);
  edit->installEventFilter(this);
  return edit;
}

QLineEdit* ANAGRAFICAFORM::Edit(const char* name) const { return findChild<QLineEdit*>(name); }

const char* ANAGRAFICAFORM::FirstFieldAfterName() const {
  // A site takes the company's VAT number and fiscal code: its address is
  // the first thing to type.
  return kind_ == Kind::kSites ? "CINDIRIZZO" : "CPIVA";
}

QCheckBox* ANAGRAFICAFORM::Box(const char* name) const { return findChild<QCheckBox*>(name); }

void ANAGRAFICAFORM::DISABLEALLCONTROLS() {
  for (const char* name : kFieldEdits) Edit(name)->setEnabled(false);
  for (QCheckBox* box : {cbt1_, cbt2_, cbt3_, cbt5_}) box->setEnabled(false);
}

void ANAGRAFICAFORM::ENABLEALLCONTROLS() {
  Edit("CNOME")->setEnabled(true);
  if (kind_ != Kind::kSites) {
    for (const char* name : {"CPIVA_N", "CPIVA", "CCF", "CRAGSOC"}) Edit(name)->setEnabled(true);
    for (QCheckBox* box : {cbt1_, cbt2_, cbt3_, cbt5_}) box->setEnabled(true);
  }
  for (const char* name : {"CINDIRIZZO", "CCAP", "CCITTA", "CPROV", "CNOTE"}) Edit(name)->setEnabled(true);
}

void ANAGRAFICAFORM::SET_BUTTON() {
  const std::string& rights = shell::Glob().rightsLetter;
  const bool info = static_cast<bool>(WindowEnv().economicConditions);
  Button("MEMO")->setEnabled(true);
  if (flags_.customer) {
    cbt1_->setChecked(true);
    if (rights != "A") {
      Button("INFO")->setEnabled(info);
      Button("MOVI")->setEnabled(true);
    }
  }
  if (flags_.supplier) {
    cbt2_->setChecked(true);
    if (rights != "V") {
      Button("INFO")->setEnabled(info);
      Button("MOVI")->setEnabled(true);
    }
  }
  if (flags_.other) cbt3_->setChecked(true);
  if (flags_.agent) {
    cbt5_->setChecked(true);
    if (rights != "V" && rights != "A") Button("INFO")->setEnabled(info);
  }
  if (rights == "A" || rights == "V") {
    for (QCheckBox* box : {cbt1_, cbt2_, cbt3_, cbt5_}) box->setEnabled(false);
  }
  if (!info) Button("INFO")->setToolTip(kUnavailable);
}

void ANAGRAFICAFORM::SetKindBoxes() {
  cbt1_->setChecked(flags_.customer);
  cbt2_->setChecked(flags_.supplier);
  if (flags_.site) {
    for (QCheckBox* box : {cbt1_, cbt2_, cbt3_, cbt5_}) box->setEnabled(false);
    for (const char* name : {"CPIVA_N", "CPIVA", "CCF"}) Edit(name)->setEnabled(false);
  }
  if (flags_.other) {
    cbt3_->setChecked(true);
  } else {
    cbt3_->setText(TermQ(42));
    cbt3_->setChecked(flags_.carrier);
  }
  if (flags_.agent) {
    cbt5_->setChecked(true);
    for (QCheckBox* box : {cbt1_, cbt2_, cbt3_, cbt5_}) box->setEnabled(false);
    Button("INFO")->setEnabled(false);
  }
  if (!(flags_.agent && !flags_.carrier)) {
    cbt5_->hide();
    agentBox_ = false;
  }
}

void ANAGRAFICAFORM::BUTTONCLICK(QCheckBox* box) {
  const bool on = box->isChecked();
  if (box == cbt1_) flags_.customer = on;
  if (box == cbt2_) flags_.supplier = on;
  if (box == cbt3_) {
    // The third box is the other flag on a subject of no other kind, the
    // carrier flag on customers, suppliers and carriers.
    if (kind_ != Kind::kCarriers && !flags_.customer && !flags_.supplier && !flags_.carrier) {
      cbt3_->setText("Altro");
      flags_.other = on;
    } else {
      flags_.other = false;
      flags_.carrier = on;
    }
  }
  if (box == cbt5_) flags_.agent = on;
}

void ANAGRAFICAFORM::SETCAPT() {
  scPiva_->setText(TermQ(46));
  QLineEdit* cprov = Edit("CPROV");
  const QFontMetrics metrics(cprov->font());
  // A Spanish province is a name; elsewhere a two-letter code.
  const bool spain = vatCountry_ == "ES";
  cprov->setFixedWidth(metrics.horizontalAdvance(QString(spain ? 20 : 4, 'M')));
  scCf_->setVisible(!spain);
  Edit("CCF")->setVisible(!spain);
}

bool ANAGRAFICAFORM::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && armed_) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // A box or menu shown over the form takes the focus without the field
    // being left.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      if (auto* edit = qobject_cast<QLineEdit*>(watched)) EDITFOCUSCHANGE(edit);
    }
  }
  return ui::DetailDialog::eventFilter(watched, event);
}

void ANAGRAFICAFORM::EDITFOCUSCHANGE(QLineEdit* left) {
  const std::string name = left->objectName().toStdString();
  const std::string text = S(left);
  if (name == "CNOME") {
    if (saveState_ < 2) AcceptName();
  } else if (name == "CPIVA_N") {
    if (!text.empty() && text != vatCountry_) {
      vatCountry_ = text;
      SETCAPT();
    }
  } else if (name == "CPIVA") {
    if (text.empty() || text == lastVat_) return;
    const VatCheck check = CheckVat(table_, text, S(Edit("CPIVA_N")), saveState_ == 2);
    if (check == VatCheck::kDuplicate) {
      Ask(2, "La Partita I.V.A. è già stata attribuita ad un altro soggetto.");
    } else if (check == VatCheck::kInvalid) {
      Ask(2, "La Partita I.V.A. non è corretta.");
    } else {
      lastVat_ = text;
      if (Edit("CCF")->text().isEmpty()) Edit("CCF")->setText(ToQ(text));
    }
  } else if (name == "CCF") {
    if (text.empty() || text == loadedCf_) return;
    if (!FiscalCodeValid(text, S(Edit("CPIVA_N")))) Ask(3, "Il Codice Fiscale non è corretto.");
  }
}

void ANAGRAFICAFORM::Ask(int kind, const std::string& question) {
  armed_ = false;
  Edit("CCAP")->setFocus();
  if (kind == 2) {
    if (shell::CONFERMA(question + "\rVuoi inserirla comunque ?")) {
      Edit("CCF")->setText(Edit("CPIVA")->text());
      Edit("CCF")->setFocus();
    } else {
      Edit("CPIVA")->setFocus();
    }
  } else {
    Edit(shell::CONFERMA(question + "\rVuoi inserirlo comunque ?") ? "CRAGSOC" : "CCF")->setFocus();
  }
  armed_ = true;
}

bool ANAGRAFICAFORM::AcceptName() {
  const std::string nome = rt::LTrim(S(Edit("CNOME")));
  nameAccepted_ = false;
  if (nome.empty()) {
    // SALVA stays: pressed, it says the name is missing.
    Button("MEMO")->setEnabled(false);
    return false;
  }
  if (NameTaken(table_, nome, saveState_ == 2)) {
    shell::ERROR("Il Soggetto è già stato inserito");
    Edit("CNOME")->setFocus();
    return false;
  }
  nameAccepted_ = true;
  if (kind_ != Kind::kSites) Edit("CRAGSOC")->setText(ToQ(nome));
  ENABLEALLCONTROLS();
  Button("SALVA")->setEnabled(true);
  SET_BUTTON();
  SetKindBoxes();
  Edit(FirstFieldAfterName())->setFocus();
  return true;
}

SubjectFields ANAGRAFICAFORM::Fields() const {
  return {S(Edit("CNOME")),      S(Edit("CPIVA_N")), S(Edit("CPIVA")),  S(Edit("CCF")),   S(Edit("CRAGSOC")),
          S(Edit("CINDIRIZZO")), S(Edit("CCAP")),    S(Edit("CCITTA")), S(Edit("CPROV")), S(Edit("CNOTE"))};
}

void ANAGRAFICAFORM::ShowFields(const SubjectFields& f) {
  const std::pair<const char*, const std::string*> shown[] = {
      {"CNOME", &f.nome},      {"CPIVA_N", &f.piva_n},        {"CPIVA", &f.piva}, {"CCF", &f.cf},
      {"CRAGSOC", &f.ragsoc},  {"CINDIRIZZO", &f.indirizzo}, {"CCAP", &f.cap},   {"CCITTA", &f.citta},
      {"CPROV", &f.prov},      {"CNOTE", &f.note}};
  for (const auto& [name, value] : shown) {
    if (Edit(name)->text() != ToQ(*value)) Edit(name)->setText(ToQ(*value));
  }
}

bool ANAGRAFICAFORM::Store() {
  if (lockedOut_) {
    shell::WARNING(kLockedOut);
    return false;
  }
  if (saveState_ < 2 && !nameAccepted_) {
    armed_ = false;
    const bool accepted = AcceptName();
    armed_ = true;
    if (!accepted) {
      if (rt::AllTrim(S(Edit("CNOME"))).empty()) return Refuse("CNOME", data::EmptyFieldMessage(shell::Term(45)));
      return false;
    }
  }
  if (flags_.None()) {
    flags_.other = true;
    cbt3_->setChecked(true);
  }
  if (QLineEdit* prov = Edit("CPROV"); prov->isModified()) {
    const std::optional<std::string> province = TypedProvince(S(prov), S(Edit("CPIVA_N")));
    if (!province) {
      return Refuse("CPROV", "La provincia di un indirizzo italiano è la sigla di due lettere (per esempio MI) !");
    }
    prov->setText(ToQ(*province));
  }
  const SubjectBase loaded = base_;
  const SubjectFields typed = Fields();
  const SaveOutcome saved = SaveSubject(table_, typed, flags_, saveState_ == 2, &base_);
  if (saved == SaveOutcome::kChangedElsewhere) {
    // What another workstation stored meanwhile shows; what was typed here
    // in the fields it left alone stays, to be saved again.
    ShowFields(Rebased(typed, loaded.fields, base_.fields));
    for (bool KindFlags::*flag : {&KindFlags::customer, &KindFlags::supplier, &KindFlags::other, &KindFlags::site,
                                   &KindFlags::agent, &KindFlags::carrier}) {
      if (flags_.*flag == loaded.flags.*flag) flags_.*flag = base_.flags.*flag;
    }
    SET_BUTTON();
    SetKindBoxes();
    return false;
  }
  if (saved != SaveOutcome::kSaved) return false;
  storedAny_ = true;
  storedName_ = table_.NOME();
  EXPOCLI(table_, kind_ == Kind::kCustomers);
  contacts_->ScopeTo(storedName_);
  contactList_->Refresh();
  return true;
}

bool ANAGRAFICAFORM::Save() {
  if (saveState_ == 2) return Store();
  if (!Store()) return false;
  // First save: the form stays open on the stored subject, whose name is
  // now the key of its contacts.
  saveState_ = 2;
  Edit("CNOME")->setEnabled(false);
  setWindowTitle(ToQ(rt::RTrim(storedName_)));
  Button("MEMO")->setEnabled(true);
  SET_BUTTON();
  Edit(FirstFieldAfterName())->setFocus();
  return false;
}

bool ANAGRAFICAFORM::StoreFirst() {
  if (saveState_ != 0) return true;
  saveState_ = 1;
  const bool stored = Store();
  saveState_ = stored ? 2 : 0;
  if (stored) {
    Edit("CNOME")->setEnabled(false);
    setWindowTitle(ToQ(rt::RTrim(storedName_)));
    SET_BUTTON();
  }
  return stored;
}

void ANAGRAFICAFORM::done(int result) {
  closed_ = result == QDialog::Accepted ? Close::kSaved : Close::kAbandoned;
  armed_ = false;
  data::UNLOCKR(table_);
  gui::FunctionKeys::Of(this)->ReleaseAll();
  ui::DetailDialog::done(result);
}

void ANAGRAFICAFORM::SetContactButtons() {
  const bool any = !contacts_->Eof();
  Button("MODIFICA")->setEnabled(any);
  Button("ELIMINA")->setEnabled(any);
}

void ANAGRAFICAFORM::EDITFORM(int mode) {
  if (mode == 2 && contacts_->Eof()) return;
  if (!StoreFirst()) return;
  bool lmodat = false;
  {
    CONTAFORM form(this, *contacts_, storedName_, S(Edit("CPIVA_N")), mode);
    form.exec();
    lmodat = form.LMODAT();
  }
  contactList_->Refresh();
  if (lmodat) {
    NMAILTEL(*contacts_, table_, false);
    if (!contacts_->Eof()) SetContactButtons();
  }
}

void ANAGRAFICAFORM::ELIMINA() {
  const ContactDelete deleted = DeleteContact(*contacts_);
  contactList_->Refresh();
  if (deleted.deleted && deleted.lastGone) {
    NMAILTEL(*contacts_, table_, true);
    SetContactButtons();
  }
}

void ANAGRAFICAFORM::Move(int step) {
  MoveContact(*contacts_, step);
  NMAILTEL(*contacts_, table_, false);
  contactList_->Refresh();
}

void ANAGRAFICAFORM::MEMO() {
  if (!StoreFirst()) return;
  ANAGRAFICAMEMO memo(this, table_, lockedOut_);
  memo.exec();
}

void ANAGRAFICAFORM::INFO() {
  if (!WindowEnv().economicConditions || !StoreFirst()) return;
  WindowEnv().economicConditions(this, table_);
}

void ANAGRAFICAFORM::MOVI() {
  if (saveState_ != 2) return;
  std::string side;
  if (kind_ == Kind::kCustomers) {
    side = "V";
  } else if (kind_ == Kind::kSuppliers) {
    side = "A";
  } else if (table_.T1() == "X") {
    side = "V";
  } else if (table_.T2() == "X") {
    side = "A";
  }
  const std::string caption =
      std::string("Riepilogo ") + (side == "V" ? "cliente" : "fornitore") + " " + rt::RTrim(table_.NOME());
  OpenAnamovi(this, table_.NOME(), side, caption);
}

void ANAGRAFICAFORM::Run(const char* button, void (ANAGRAFICAFORM::*operation)()) {
  const QPushButton* b = Button(button);
  if (b != nullptr && b->isEnabled()) (this->*operation)();
}

}  // namespace registry
