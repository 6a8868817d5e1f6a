/*
 * Shows and saves the commercial conditions of one subject: e-invoice channel, carrier, charges,
 * VAT, payment, bank, price list and discount, with the discount rules in a grid below. The
 * constructor builds the widgets, ShowConditions fills them and Values reads them back into a
 * Conditions. Save checks those values and hands them to SaveConditions together with base_, the
 * state last loaded, which lets a change made elsewhere be noticed. The bank boxes can be filled
 * from the IBAN, from typed ABI and CAB codes or from the picker, and the IBAN and the bank are
 * compared before saving.
 */
#include "pricing/window/anaeco.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <algorithm>

#include "base/globals.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/gruppi_logic.h"
#include "pricing/window/scontomod.h"
#include "registry/boxanagrafica.h"
#include "tables/banc.h"
#include "tables/core/iban.h"
#include "tables/core/lookups.h"
#include "tables/core/picklists.h"
#include "ui/upper_edit.h"

namespace pricing {
namespace {

// Takes the bytes as UTF-8, as the toStdString calls that read the widgets back give them.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// `sorted` must be false where an entry's position carries meaning or the order given has to stay.
QComboBox* List(QWidget* owner, const char* name, std::vector<std::string> entries, bool sorted = true) {
  auto* box = new QComboBox(owner);
  box->setObjectName(name);
  if (sorted) std::sort(entries.begin(), entries.end());
  for (const std::string& e : entries) box->addItem(Q(e));
  return box;
}

// Shows `value` in a list, adding it when the list lacks it (a stored value
// that is no longer an entry still shows as it is).
void Show(QComboBox* box, const std::string& value) {
  // No entry is selected for an empty value, so the text reads back empty and no blank entry is
  // added.
  if (value.empty()) {
    box->setCurrentIndex(-1);
    return;
  }
  // Compares the whole text, case and trailing blanks included; a value padded differently from
  // the entries would be added as a second one.
  int i = box->findText(Q(value));
  if (i < 0) {
    box->addItem(Q(value));
    i = box->count() - 1;
  }
  box->setCurrentIndex(i);
}

QLineEdit* ReadOnly(QWidget* owner, const char* name, int width) {
  auto* e = new QLineEdit(owner);
  e->setObjectName(name);
  e->setReadOnly(true);
  // The limit also cuts text set by the program, so what Values reads back is never longer than
  // this.
  e->setMaxLength(width);
  return e;
}

QLineEdit* DigitsEdit(QWidget* owner, const char* name, int width) {
  auto* e = new QLineEdit(owner);
  e->setObjectName(name);
  e->setMaxLength(width);
  // The pattern accepts any number of digits, none included, so editingFinished also fires for a
  // short or empty code. It restrains typing only; setText does not pass through it.
  e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
  return e;
}

}  // namespace

// The subject is kept by reference and has to outlive the dialog. The conditions are loaded first,
// then the widgets are built and enabled by kind of subject and by rights, and only then are they
// filled, because the filling relies on all of them being there.
ANAECO::ANAECO(QWidget* owner, registry::ANAGRAFI& subject)
    : ui::DetailDialog(Q("Informazioni particolari " + rt::RTrim(subject.NOME())), owner),
      subject_(subject),
      customer_(subject.T1() == "X"),
      rights_(shell::Glob().rightsLetter) {
  SetHelpTopic("Condizioni commerciali");
  const Conditions c = LoadConditions(subject);
  const bool carrier = subject.Text("T6") == "X";
  const bool discounts = shell::Glob().settings.sconti;

  QPushButton* print = AddBarButton("STAMPA", "STAMPA", "Stampa condizioni economiche");
  print->setEnabled(false);
  QPushButton* modifica = AddBarButton("MODIFICA", "MODIFICA", "F3 - Visualizza dettaglio");
  connect(modifica, &QPushButton::clicked, this, [this] { MODIFICA(); });

  // E-invoice channel.
  auto* fatel = new QGroupBox("Fattura Elettronica", this);
  fatel->setObjectName("GBFATEL");
  auto* fl = new QGridLayout(fatel);
  // Left unsorted: the entry's index plus one is the channel position that GFATEL expects.
  channel_ = List(fatel, "CBFATTEL", FatelChannels(), false);
  codeLabel_ = new QLabel("Cod. Invio", fatel);
  codeLabel_->setObjectName("FTCOD");
  code_ = new QLineEdit(fatel);
  code_->setObjectName("CODAZIENDA");
  code_->setMaxLength(15);
  ui::MakeUpperCase(code_);
  pecLabel_ = new QLabel("P.E.C.", fatel);
  pecLabel_->setObjectName("FTPEC");
  pec_ = new QLineEdit(fatel);
  pec_->setObjectName("CPEC");
  pec_->setMaxLength(40);
  // Entering or leaving this box may set the sending code; see eventFilter.
  pec_->installEventFilter(this);
  fl->addWidget(channel_, 0, 0, 1, 2);
  fl->addWidget(codeLabel_, 1, 0);
  fl->addWidget(code_, 1, 1);
  fl->addWidget(pecLabel_, 2, 0);
  fl->addWidget(pec_, 2, 1);

  auto* carrierBox = new QGroupBox("Trasportatore", this);
  carrierBox->setObjectName("GBVETTORE");
  std::vector<std::string> carriers = registry::BOXANAGRAFICA(registry::PickerMode::kCarriers);
  carriers.insert(carriers.begin(), std::string(kNoCarrier));
  carrier_ = List(carrierBox, "CCBNOME", carriers);
  (new QHBoxLayout(carrierBox))->addWidget(carrier_);
  auto* chargeBox = new QGroupBox("Spese", this);
  chargeBox->setObjectName("GBSPESE");
  charge_ = List(chargeBox, "CBSPESE", tables::BOXSPESE());
  (new QHBoxLayout(chargeBox))->addWidget(charge_);
  auto* vatBox = new QGroupBox("Regime IVA", this);
  vatBox->setObjectName("GBIVA");
  std::vector<std::string> vats;
  // Trailing blanks are cut so that the entries can match the description Show looks for.
  for (const auto& p : tables::BOXIVA(100, "")) vats.push_back(rt::RTrim(p.text));
  vat_ = List(vatBox, "CCBIVA", vats);
  splitPayment_ = new QCheckBox("Split payment", vatBox);
  splitPayment_->setObjectName("CBSPAY");
  auto* vl = new QHBoxLayout(vatBox);
  vl->addWidget(vat_, 1);
  vl->addWidget(splitPayment_);

  // Only the invoice payment terms: a counter-sale method is no agreed payment.
  std::vector<std::string> payments;
  for (const std::string& p : tables::BOXPAG(" ")) payments.push_back(rt::RTrim(p));
  payment_ = List(this, "CCBPAGAMENTO", payments);
  payment_->setEditable(true);
  // A payment typed by hand is read back as the current text but does not become an entry of the
  // list.
  payment_->setInsertPolicy(QComboBox::NoInsert);
  auto* credit = new QLineEdit(this);
  credit->setObjectName("CAFFI");
  credit->setEnabled(false);

  // Bank.
  auto* bank = new QGroupBox("Banca d'appoggio", this);
  bank->setObjectName("GBBANCA");
  auto* bl = new QGridLayout(bank);
  bl->addWidget(new QLabel("IBAN", bank), 0, 0);
  auto* ibanRow = new QHBoxLayout;
  // Nine boxes of four characters hold 36, enough for the 34 that an IBAN may have at most.
  for (int n = 0; n < 9; ++n) {
    iban_[n] = new QLineEdit(bank);
    iban_[n]->setObjectName(QString("CIBAN%1").arg(n + 1));
    iban_[n]->setMaxLength(4);
    ui::MakeUpperCase(iban_[n]);
    iban_[n]->installEventFilter(this);
    ibanRow->addWidget(iban_[n]);
    // textEdited fires for typing only, so filling the boxes from ShowConditions moves no focus
    // and clears no box.
    connect(iban_[n], &QLineEdit::textEdited, this, [this, n] { OnIbanEdited(n); });
  }
  bl->addLayout(ibanRow, 0, 1, 1, 3);
  bic_ = new QLineEdit(bank);
  bic_->setObjectName("CBIC");
  bic_->setMaxLength(11);
  ui::MakeUpperCase(bic_);
  // ABI and CAB are typed as well as chosen: the branch they name fills the
  // bank's name and agency.
  abi_ = DigitsEdit(bank, "CABI", 5);
  des_ = ReadOnly(bank, "CDES", 70);
  cab_ = DigitsEdit(bank, "CCAB", 5);
  // editingFinished also fires when a box is left unchanged; BranchTyped sorts those cases out.
  for (QLineEdit* code : {abi_, cab_}) connect(code, &QLineEdit::editingFinished, this, [this] { BranchTyped(); });
  agency_ = ReadOnly(bank, "CAGENZIA", 70);
  selBank_ = new QPushButton("...", bank);
  selBank_->setObjectName("SELBANK");
  selBank_->setToolTip("Seleziona banca");
  connect(selBank_, &QPushButton::clicked, this, [this] { SELBANK(); });
  bl->addWidget(new QLabel("BIC", bank), 1, 0);
  bl->addWidget(bic_, 1, 1);
  bl->addWidget(new QLabel("ABI", bank), 2, 0);
  bl->addWidget(abi_, 2, 1);
  bl->addWidget(new QLabel("Banca", bank), 2, 2);
  bl->addWidget(des_, 2, 3);
  bl->addWidget(new QLabel("CAB", bank), 3, 0);
  bl->addWidget(cab_, 3, 1);
  bl->addWidget(new QLabel("Agenzia", bank), 3, 2);
  bl->addWidget(agency_, 3, 3);
  bl->addWidget(selBank_, 2, 4);

  listino_ = List(this, "CCBLISTINO", {"1", "2", "3", "4"});
  sconto_ = new QLineEdit(this);
  sconto_->setObjectName("CSCONTO");
  auto* validator = new QDoubleValidator(0, 99.99, 2, sconto_);
  // The default notation would also let an exponent such as "1e1" be typed.
  validator->setNotation(QDoubleValidator::StandardNotation);
  sconto_->setValidator(validator);
  compact_ = new QCheckBox("Fattura compatta", this);
  compact_->setObjectName("CBFATC");
  auto* groupLabel = new QLabel("Gruppo di sconto", this);
  groupLabel->setObjectName("FTGRUPPO");
  // Kept in the order BOXGRUPPI gives.
  group_ = List(this, "CBGRUPPO", BOXGRUPPI(true), false);

  auto* right = new QVBoxLayout;
  right->addWidget(carrierBox);
  right->addWidget(chargeBox);
  right->addWidget(vatBox);
  auto* top = new QHBoxLayout;
  top->addWidget(fatel, 1);
  top->addLayout(right, 1);
  Form()->addLayout(top, 0, 0, 1, 8);
  Form()->addWidget(new QLabel("Pagamento concordato", this), 1, 0);
  Form()->addWidget(payment_, 1, 1, 1, 4);
  Form()->addWidget(new QLabel("Affidamento", this), 1, 5);
  Form()->addWidget(credit, 1, 6);
  Form()->addWidget(bank, 2, 0, 1, 8);
  Form()->addWidget(new QLabel("Listino", this), 3, 0);
  Form()->addWidget(listino_, 3, 1);
  Form()->addWidget(new QLabel("+", this), 3, 2);
  Form()->addWidget(sconto_, 3, 3);
  Form()->addWidget(new QLabel("%", this), 3, 4);
  Form()->addWidget(compact_, 3, 5);
  Form()->addWidget(groupLabel, 3, 6);
  Form()->addWidget(group_, 3, 7);

  // activated fires only when the user picks an entry, so a stored split payment mark survives
  // ShowConditions. Picking position 2 ticks the box, and picking another one clears it.
  connect(channel_, &QComboBox::activated, this, [this](int index) {
    GFATEL(index + 1);
    splitPayment_->setChecked(index + 1 == 2);
  });

  // Opening values.
  if (!customer_) {
    fatel->setEnabled(false);
    // Sets the state of the code and PEC boxes once, since ShowConditions leaves the channel alone
    // for a subject that is not a customer.
    GFATEL(1);
    channel_->setCurrentIndex(-1);
    splitPayment_->setEnabled(false);
    compact_->hide();
  }
  if (carrier) {
    // A subject that is itself a carrier gets neither a carrier nor charges to choose.
    for (QWidget* w : std::initializer_list<QWidget*>{carrierBox, carrier_, chargeBox, charge_}) w->setEnabled(false);
  }
  if (discounts) {
    // Created only when discounts are in use, so rowTable_ and rows_ must be tested or guarded
    // elsewhere.
    rowTable_ = std::make_unique<TSCONTI>();
    const std::string nome = subject.NOME();
    std::string scope;
    // These rights see one kind of rule: the scope begins with the CF letter, "F" for "A" and "C"
    // for "V", followed by the name. Other operators get the rules under the name, whatever their
    // CF.
    if (rights_ == "A" || rights_ == "V") {
      rowTable_->SetOrder(std::string_view("FORN"));
      scope = (rights_ == "A" ? "F" : "C") + nome;
    } else {
      rowTable_->SetOrder(std::string_view("NOME"));
      scope = nome;
    }
    // The same value bounds both ends, which limits the grid to this subject's rules; GoTop then
    // has to follow, to move onto the first of them.
    rowTable_->OrderScope(db::DbServer::kTop, db::Value(scope));
    rowTable_->OrderScope(db::DbServer::kBottom, db::Value(scope));
    rowTable_->GoTop();
    rows_ = new gui::DataBrowser(this);
    rows_->setObjectName("SCONTIBROW");
    rows_->SetServer(rowTable_.get());
    rows_->AddColumn(gui::DataColumn::Field("FORNITORE", "Fornitore", 23));
    rows_->AddColumn(gui::DataColumn::Field("CATEGORIA", "Categoria", 18));
    rows_->AddColumn(gui::DataColumn::Field("TIPO", "Tipo", 18));
    rows_->AddColumn(gui::DataColumn::Field("DESART", "Articolo", 20));
    rows_->AddColumn(gui::DataColumn::Field("SCONTO", "Sconto", 13));
    rows_->AddColumn(gui::DataColumn::Field("NSCONTO", "%", 6));
    Form()->addWidget(rows_, 4, 0, 1, 8);
  } else {
    groupLabel->setEnabled(false);
    group_->setEnabled(false);
  }
  // Repeated outside the discount test, because the group stays closed for a subject that is not a
  // customer even when discounts are in use.
  if (!customer_) {
    groupLabel->setEnabled(false);
    group_->setEnabled(false);
  }
  if (rights_ == "A") {
    listino_->setEnabled(false);
    sconto_->setEnabled(false);
    // ShowConditions skips the list and the discount for these rights, so the list stays without a
    // choice.
    listino_->setCurrentIndex(-1);
  }
  // The button is only the visible half of the rule; Save refuses the same rights itself.
  if (rights_ == "A" || rights_ == "V") Button("SALVA")->setEnabled(false);
  // Without a current row there is nothing to edit.
  modifica->setEnabled(rights_ != "A" && rights_ != "V" && discounts && rowTable_ && !rowTable_->Eof());

  ShowConditions(c);
  // Read back from the widgets after filling, so that the base has the form Values will give at
  // saving. An unselected carrier, for example, reads as kNoCarrier in both and does not look like
  // a change.
  base_ = {Values(), StoredConditions(subject)};
}

// Fills every box from `c`. It runs on opening and again in Save after a conflict, so it must not
// depend on the boxes being empty.
void ANAECO::ShowConditions(const Conditions& c) {
  if (customer_) {
    // A stored position outside 1 to 5, such as 0, falls back to 1, which keeps the list index
    // valid.
    const int position = c.einvoice.fatel >= 1 && c.einvoice.fatel <= 5 ? c.einvoice.fatel : 1;
    channel_->setCurrentIndex(position - 1);
    // Must come before the code and PEC are set, because it overwrites the first and clears the
    // second.
    GFATEL(position);
    splitPayment_->setChecked(c.einvoice.spay == "S");
    code_->setText(Q(c.einvoice.codpa));
    pec_->setText(Q(c.einvoice.pec));
    compact_->setChecked(c.compactInvoice);
  }
  if (rights_ != "A") {
    Show(listino_, c.listino);
    // No discount shows as an empty box rather than as a zero.
    sconto_->setText(c.sconto == 0 ? QString() : Q(rt::FormatFixed(c.sconto, 2)));
  }
  Show(vat_, c.vatDescription);
  Show(payment_, c.payment);
  Show(carrier_, c.carrier);
  Show(charge_, c.charge);
  // Padded to the width of NOME, since Show compares whole texts and would add an unpadded name as
  // a new entry.
  Show(group_, c.group.empty() ? std::string(kNoGroup) : Pad(c.group, kNomeWidth));
  const auto boxes = SplitIban(c.iban);
  for (int n = 0; n < 9; ++n) iban_[n]->setText(Q(boxes[n]));
  // setText does not trigger OnIbanEdited, so the country and the state of the last two boxes are
  // set here as well.
  country_ = c.iban.substr(0, std::min<size_t>(2, c.iban.size()));
  iban_[7]->setEnabled(country_ != "IT");
  iban_[8]->setEnabled(country_ != "IT");
  bic_->setText(Q(c.bic));
  abi_->setText(Q(c.abi));
  des_->setText(Q(c.bank));
  cab_->setText(Q(c.cab));
  agency_->setText(Q(c.agency));
  // Remembering the trimmed codes keeps BranchTyped from looking up, and perhaps warning about, a
  // stored bank that nobody touched.
  shownAbi_ = rt::AllTrim(c.abi);
  shownCab_ = rt::AllTrim(c.cab);
}

void ANAECO::GFATEL(int position) {
  // Qualified because the plain name would find this member function instead of the free one that
  // holds the rules.
  const FatelBoxes b = pricing::GFATEL(position);
  // Without a label in the result, the one shown before stays.
  if (b.label) codeLabel_->setText(Q(*b.label));
  code_->setText(Q(b.code));
  // A PEC typed for the former channel is not carried over to the new one.
  pec_->clear();
  code_->setEnabled(b.codeEnabled);
  codeLabel_->setEnabled(b.codeEnabled);
  pec_->setEnabled(b.pecEnabled);
  pecLabel_->setEnabled(b.pecEnabled);
}

// Index of the box whose leaving starts the check. An Italian IBAN has 27 characters: six boxes of
// four and three in the seventh, index 6. For other countries it is the ninth box.
int ANAECO::LastBox() const { return country_ == "IT" ? 6 : 8; }

void ANAECO::OnIbanEdited(int n) {
  const QString text = iban_[n]->text();
  if (n == 0) {
    // Only the first box holds the country letters, so editing the others leaves country_ as it
    // is.
    country_ = text.left(2).toStdString();
    const bool italian = country_ == "IT";
    // An Italian IBAN has seven boxes: what was left in the others would
    // be joined into the IBAN without being seen.
    if (italian) {
      iban_[7]->clear();
      iban_[8]->clear();
    }
    iban_[7]->setEnabled(!italian);
    iban_[8]->setEnabled(!italian);
  }
  if (text.size() == 4) {
    // A full box passes the focus on; a disabled or absent next box means the IBAN ends here, and
    // the BIC follows.
    if (n < 8 && iban_[n + 1]->isEnabled()) {
      iban_[n + 1]->setFocus();
    } else {
      bic_->setFocus();
    }
  } else if (country_ == "IT" && n == 6 && text.size() == 3) {
    // The seventh box of an Italian IBAN is complete with three characters and would never reach
    // the four tested above.
    bic_->setFocus();
  }
}

// The checks, the picker and Values all read the IBAN through here, so they judge the same boxes.
std::array<std::string, 9> ANAECO::IbanBoxes() const {
  std::array<std::string, 9> boxes;
  for (int n = 0; n < 9; ++n) boxes[n] = iban_[n]->text().toStdString();
  return IbanBoxesForCountry(boxes);
}

// Tests the whole IBAN and brings the bank boxes in line with it. It ends in one of several ways:
// an invalid IBAN sends the focus back, an empty one only opens the picker button, an unknown
// branch leads to the picker, and a known one fills the bank.
void ANAECO::LastIbanBoxLeft() {
  const auto boxes = IbanBoxes();
  const tables::IbanParts parts = tables::TESTIBAN(boxes);
  if (!parts.ok) {
    shell::ERROR("Codice IBAN non corretto !");
    iban_[0]->setFocus();
    return;
  }
  // An empty IBAN passes the test; the bank is then chosen freely, so the picker is opened for
  // use.
  if (parts.iban.empty()) {
    selBank_->setEnabled(true);
    return;
  }
  const auto found = tables::FindBranch(parts.abi, parts.cab);
  if (!found) {
    // The bank is missing from the table, not the IBAN wrong: the clerk is
    // sent to the picker, where it is chosen or added. The name and branch
    // shown were those of the former bank and would be stored beside the
    // IBAN's codes.
    abi_->setText(Q(parts.abi));
    cab_->setText(Q(parts.cab));
    des_->clear();
    agency_->clear();
    shownAbi_ = parts.abi;
    shownCab_ = parts.cab;
    selBank_->setEnabled(true);
    shell::ERROR("L'IBAN indica la banca ABI " + parts.abi + ", CAB " + parts.cab +
                 ", che non è nella tabella Banche.\rCon il pulsante \"...\" (Seleziona banca) la si sceglie o la "
                 "si aggiunge.");
    selBank_->setFocus();
    return;
  }
  const std::string shownAbi = abi_->text().toStdString();
  // Asked only when another bank is already shown. With an empty ABI there is nothing to replace,
  // and the branch found is filled in without a question.
  if (!rt::AllTrim(shownAbi).empty() && (parts.abi != shownAbi || parts.cab != cab_->text().toStdString())) {
    if (!shell::CONFERMA("Il codice IBAN non corrisponde alla Banca selezionata !\rVuoi sostituirla ?")) {
      // On a refusal the bank stays as it was and the IBAN is to be corrected.
      iban_[0]->setFocus();
      return;
    }
  }
  abi_->setText(Q(parts.abi));
  cab_->setText(Q(parts.cab));
  des_->setText(Q(rt::RTrim(found->des)));
  agency_->setText(Q(rt::RTrim(found->agenzia)));
  // The IBAN now determines the bank, so the picker is closed until the IBAN is emptied or names
  // an unknown branch.
  selBank_->setEnabled(false);
}

bool ANAECO::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut || event->type() == QEvent::FocusIn) {
    // A filled PEC puts seven zeros in the code box on every channel but position 5, replacing
    // what stood there. It is done on entering as well as on leaving the PEC box.
    if (watched == pec_ && !rt::AllTrim(pec_->text().toStdString()).empty() &&
        channel_->currentIndex() + 1 != 5) {
      code_->setText("0000000");
    }
    // isVisible keeps the check from starting when the box loses the focus because the dialog is
    // closing.
    if (event->type() == QEvent::FocusOut && watched == iban_[LastBox()] && isVisible()) {
      // After the focus has moved, so that a box shown by the test does not
      // run into the focus change.
      QMetaObject::invokeMethod(this, [this] { LastIbanBoxLeft(); }, Qt::QueuedConnection);
    }
  }
  // The events are only watched, never swallowed, so the boxes still get their normal focus
  // handling.
  return ui::DetailDialog::eventFilter(watched, event);
}

void ANAECO::SELBANK() {
  bool chose = false;
  // The callback records that a bank was picked and copies its fields through OKBANK at once, with
  // trailing blanks cut.
  auto* window = new tables::BANC(true, [this, &chose](const tables::BANKT& chosen) {
    chose = true;
    OKBANK(rt::RTrim(chosen.ABI()), rt::RTrim(chosen.DES()), rt::RTrim(chosen.CAB()), rt::RTrim(chosen.AGENZIA()));
  });
  // A bank added there is the one the IBAN names.
  if (const tables::IbanParts parts = tables::TESTIBAN(IbanBoxes()); parts.ok && !parts.iban.empty()) {
    window->ProposeBranch(parts.abi, parts.cab);
  }
  window->ExecModal(this);
  // The picker and the bank card it may have opened are gone: the desktop
  // may hand the activation to neither, so the card takes it back, on the
  // bank's code.
  activateWindow();
  abi_->setFocus(Qt::OtherFocusReason);
  // A bank of another branch than the IBAN's is told at once, not first
  // when the conditions are saved.
  if (chose) {
    // Only the three fields the comparison needs are filled; nothing from this object is stored.
    Conditions chosen;
    chosen.iban = tables::TESTIBAN(IbanBoxes()).iban;
    chosen.abi = abi_->text().toStdString();
    chosen.cab = cab_->text().toStdString();
    if (const auto disagreement = AgreeBankWithIban(chosen)) shell::WARNING(disagreement->message);
  }
}

void ANAECO::BranchTyped() {
  const std::string abi = abi_->text().toStdString(), cab = cab_->text().toStdString();
  // Waits until both codes are there, and does nothing when they are the ones already looked up,
  // so merely passing through the boxes does not repeat the warning.
  if (abi.empty() || cab.empty() || (abi == shownAbi_ && cab == shownCab_)) return;
  shownAbi_ = abi;
  shownCab_ = cab;
  const auto found = tables::FindBranch(abi, cab);
  // An unknown pair empties the name and agency, which would otherwise describe the previous bank
  // beside the new codes. The typed codes themselves stay.
  des_->setText(found ? Q(rt::RTrim(found->des)) : QString());
  agency_->setText(found ? Q(rt::RTrim(found->agenzia)) : QString());
  if (!found) {
    shell::WARNING("Nessuna banca della tabella Banche ha ABI " + abi + " e CAB " + cab +
                   " !\rControllare i codici o inserire la banca con il pulsante \"...\".");
  }
}

void ANAECO::OKBANK(const std::string& abi, const std::string& des, const std::string& cab,
                    const std::string& agency) {
  abi_->setText(Q(abi));
  des_->setText(Q(des));
  cab_->setText(Q(cab));
  agency_->setText(Q(agency));
  // The picker supplied the name along with the codes, so leaving the ABI box afterwards needs no
  // new lookup.
  shownAbi_ = abi;
  shownCab_ = cab;
}

Conditions ANAECO::Values() const {
  Conditions c;
  c.vatDescription = vat_->currentText().toStdString();
  c.payment = payment_->currentText().toStdString();
  // No selection and the kNoCarrier entry count as the same condition.
  c.carrier = carrier_->currentIndex() < 0 ? std::string(kNoCarrier) : carrier_->currentText().toStdString();
  c.charge = charge_->currentText().toStdString();
  c.listino = listino_->currentText().toStdString();
  c.sconto = rt::ValItalian(sconto_->text().toStdString());
  c.group = group_->currentText().toStdString();
  c.compactInvoice = customer_ && compact_->isChecked();
  // Position 0 stands for no channel, for subjects that are not customers.
  const int position = customer_ ? FatelPosition(channel_->currentText().toStdString()) : 0;
  c.einvoice = NormaliseEInvoice(customer_, position, subject_.PIVA_N(), code_->text().toStdString(),
                                 pec_->text().toStdString(), splitPayment_->isChecked());
  c.iban = tables::TESTIBAN(IbanBoxes()).iban;
  c.bic = bic_->text().toStdString();
  c.abi = abi_->text().toStdString();
  c.bank = des_->text().toStdString();
  c.cab = cab_->text().toStdString();
  c.agency = agency_->text().toStdString();
  return c;
}

bool ANAECO::Save() {
  // The warehouse keeper and the salesperson only see the conditions.
  if (rights_ == "A" || rights_ == "V") return false;
  // Tested before Values, which takes over the IBAN text of the test without looking at its
  // result.
  if (!tables::TESTIBAN(IbanBoxes()).ok) {
    shell::WARNING("Codice IBAN non corretto !");
    return false;
  }
  Conditions c = Values();
  if (const auto refusal = CheckConditions(c)) return Refuse(*refusal);
  if (const auto refusal = AgreeBankWithIban(c)) return Refuse(*refusal);
  if (!c.einvoice.warning.empty() && !shell::CONFERMA(EInvoiceQuestion(c.einvoice.warning))) return false;
  // Set after the last question and restored before any message, so that no box appears under the
  // wait cursor.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // A copy, because SaveConditions gets a pointer to base_ and may change it, while the merge
  // below needs the state the operator started from.
  const ConditionsBase loaded = base_;
  const ConditionsSave r = SaveConditions(subject_, c, rights_, &base_);
  QApplication::restoreOverrideCursor();
  if (r == ConditionsSave::kLocked) {
    shell::WARNING("Il soggetto è utilizzato da un altro operatore !\rRiprovare il salvataggio più tardi.");
    return false;
  }
  if (r == ConditionsSave::kChangedElsewhere) {
    // What another workstation stored shows; what was typed here in the
    // conditions it left alone stays, to be saved again.
    ShowConditions(LoadConditions(subject_));
    // Taken between the two fillings: the base must be what is stored now, so that the typed
    // values shown next still count as changes at the following save.
    base_ = {Values(), StoredConditions(subject_)};
    ShowConditions(RebasedConditions(c, loaded, subject_, rights_));
    return false;
  }
  if (r != ConditionsSave::kWritten) {
    shell::ERROR("Impossibile salvare le condizioni del soggetto.");
    return false;
  }
  return true;
}

void ANAECO::MODIFICA() {
  // rowTable_ is null when discounts are not in use, and at the end of the table there is no rule
  // to hand to the editor.
  if (!rowTable_ || rowTable_->Eof()) return;
  // The editor works on copies of the fields; the row changes only through ApplyRowEdit, after the
  // editor has closed.
  SCONTOMOD editor(this, {rowTable_->NOME(), rowTable_->FORNITORE(), rowTable_->CATEGORIA(), rowTable_->TIPO(),
                          rowTable_->SCONTO()});
  editor.exec();
  if (ApplyRowEdit(*rowTable_, editor.Outcome(), editor.Result()) == data::WriteResult::kLocked) {
    shell::WARNING(data::InUseMessage("Lo sconto è utilizzato da un altro operatore !\rRiprovare più tardi.",
                                      *rowTable_));
  }
  rows_->Refresh();
  // The edit may leave the table without a current row, and then there is nothing more to edit.
  Button("MODIFICA")->setEnabled(!rowTable_->Eof());
}

// The dialog lives on the stack and exec returns only when it is closed, so `subject` just has to
// stay valid during this call.
void OpenAnaeco(QWidget* owner, registry::ANAGRAFI& subject) {
  ANAECO dialog(owner, subject);
  dialog.exec();
}

}  // namespace pricing
