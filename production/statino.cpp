/*
 * Shows and edits one work sheet: a window with the sheet's header and its rows, a dialog for a
 * single row and a question about overtime. A new sheet exists only in the header fields until it
 * is saved or its first row is added; StoreNewSheet then writes the header, locks it and narrows
 * the list to the sheet's rows. EDITFORM opens the row dialog and, once that is accepted, has the
 * totals summed again and stored. The dialog's state is split between its widgets and e_, and
 * Entry joins them for costing and saving alike. The lock on the header decides whether a stored
 * sheet may change.
 */
#include "production/statino.h"

#include <QButtonGroup>
#include <QIcon>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <optional>
#include <variant>

#include "base/globals.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "items/core/ore.h"
#include "items/item_list.h"
#include "plant/commpa_v.h"
#include "plant/maccop.h"
#include "plant/maccut.h"
#include "plant/upcomm.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "production/core/charges.h"
#include "production/core/partcom.h"
#include "production/qt_text.h"
#include "ui/date_typing.h"
#include "ui/images.h"
#include "ui/vantissle.h"

namespace production {
namespace statino_gui_internal {

constexpr unsigned kOpenLockSeconds = 3;
constexpr unsigned kSaveLockSeconds = 10;
// Takes the place of the number while a new sheet has none, so that Scope has a key of its own to
// narrow the list to.
constexpr const char* kNoSheet = "qw§";

std::string S(const QString& s) { return s.toStdString(); }

QLineEdit* Edit(QWidget* owner, const char* name, int maxLength = 0) {
  auto* edit = new QLineEdit(owner);
  edit->setObjectName(name);
  if (maxLength > 0) edit->setMaxLength(maxLength);
  return edit;
}

// `width` and `decimals` go into the field's numeric specification; the read-only form is used for
// the totals.
ui::VANTISSLE* Number(QWidget* owner, const char* name, int width, int decimals, bool readOnly = false) {
  auto* edit = new ui::VANTISSLE(owner);
  edit->setObjectName(name);
  edit->SetFieldSpec({'N', width, decimals, "", false});
  edit->setAlignment(Qt::AlignRight);
  edit->setReadOnly(readOnly);
  return edit;
}

// Update runs before the value is read. A value that isn't a double counts as 0, so callers
// needn't treat an empty field apart.
double ValueOf(ui::VANTISSLE* edit) {
  edit->Update();
  const auto* d = std::get_if<double>(&edit->Value());
  return d != nullptr ? *d : 0;
}

QComboBox* Combo(QWidget* owner, const char* name, const std::vector<std::string>& entries) {
  auto* box = new QComboBox(owner);
  box->setObjectName(name);
  for (const std::string& e : entries) box->addItem(Q(e));
  return box;
}

// The layout makes the widgets children of the box, whatever owner they were created with. Radio
// buttons in two boxes therefore have different parents and don't exclude each other by
// themselves.
QGroupBox* Group(QWidget* owner, const char* name, const char* caption, std::initializer_list<QWidget*> widgets) {
  auto* group = new QGroupBox(QString::fromUtf8(caption), owner);
  group->setObjectName(name);
  auto* layout = new QHBoxLayout(group);
  for (QWidget* w : widgets) layout->addWidget(w);
  return group;
}

// A null `kind` lists the operators, "M" the machines and "U" the tools. kNoChoice always comes
// first, and it is the only entry when the table isn't open.
std::vector<std::string> Resources(const char* kind) {
  std::vector<std::string> names{kNoChoice};
  if (kind == nullptr) {
    plant::MACCOP t({}, true, true);
    for (t.GoTop(); t.IsOpen() && !t.Eof(); t.Skip()) names.push_back(rt::RTrim(t.NOME()));
  } else {
    plant::MACCUT t({}, true, true);
    for (t.GoTop(); t.IsOpen() && !t.Eof(); t.Skip()) {
      if (t.MU() == kind) names.push_back(rt::RTrim(t.DESCRIZ()));
    }
  }
  return names;
}

std::vector<ui::ListWindow::ButtonSpec> SheetButtons() {
  // The first text of each entry is the operation's name, which RunOwnOperation and Allowed
  // compare literally: a name changed here has to be changed there too. ABBANDONA isn't handled by
  // RunOwnOperation.
  return {{"AGGIUNGI", "Inserisci voce", "ADD", false, 2},
          {"DETTAGLIO", "Dettaglio componente", "LENTE", false, 3, true},
          {"RIMUOVI", "Rimuovi voce", "DEL", false, 6, true},
          {"SALVA", "Registra movimento", "SALVA", false, 5},
          {"ABBANDONA", "Abbandona", "ABBANDONA", false, 4}};
}

}  // namespace statino_gui_internal

using statino_gui_internal::Combo;
using statino_gui_internal::Edit;
using statino_gui_internal::Group;
using statino_gui_internal::kNoSheet;
using statino_gui_internal::kOpenLockSeconds;
using statino_gui_internal::kSaveLockSeconds;
using statino_gui_internal::Number;
using statino_gui_internal::Resources;
using statino_gui_internal::S;
using statino_gui_internal::SheetButtons;
using statino_gui_internal::ValueOf;

// Returns a reference to the one function that asks about overtime, so a caller can assign another
// in place of the dialog, and it stays in force for later saves. The default dialog is modal and
// gives its answer after it closes, whichever way that happens.
OvertimeQuestion& OvertimeQuestionHook() {
  static OvertimeQuestion hook = [](QWidget* owner, const rt::Date& date, std::string_view oper, double hours) {
    STRAORDINARIO dialog(owner, date, oper, hours);
    dialog.exec();
    return dialog.Choice();
  };
  return hook;
}

// ---------------------------------------------------------------- STATINO

STATINO::STATINO(std::string comprot, std::string_view numdoc, QWidget* parent)
    : ui::ListWindow("Nuovo Statino", std::make_unique<plant::STDETT>(), SheetButtons(), parent),
      comprot_(std::move(comprot)) {
  // The cast holds because the base class was given a STDETT just above. The base owns the table;
  // rows_ only points to it.
  rows_ = static_cast<plant::STDETT*>(Server());
  Browser()->AddColumn(gui::DataColumn::Field("OPER", "Operatore", 18));
  Browser()->AddColumn(gui::DataColumn::Field("SPESE", "Spese", 20));
  Browser()->AddColumn(gui::DataColumn::Field("MACCH", "Macchina", 17));
  Browser()->AddColumn(gui::DataColumn::Field("UTEN", "Utensile", 16));
  Browser()->AddColumn(gui::DataColumn::Field("ORE", "Tempo", 7).SetAlignment(Qt::AlignRight));
  // The cost is worked out from the row's figures each time it is shown, so no column of the table
  // holds this text.
  const auto cost = [](const db::DbServer& row) {
    return db::Value(rt::FormatItalian(RowFiguresOf(row).cost, 2, false));
  };
  Browser()->AddColumn(gui::DataColumn::Computed("CCOSTOT", cost, "Costo", 10).SetAlignment(Qt::AlignRight));

  number_ = Edit(this, "CNUMDOC", 12);
  date_ = Edit(this, "CDATA", 10);
  ui::MakeDateLine(date_);
  respon_ = Edit(this, "CRESP", 30);
  object_ = Edit(this, "COGGETTO");
  step_ = Edit(this, "CLAV");
  object_->setEnabled(false);
  step_->setEnabled(false);
  auto* head = new QGridLayout;
  const auto label = [this](const char* text, QWidget* buddy) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    l->setBuddy(buddy);
    return l;
  };
  head->addWidget(label("Statino n°", number_), 0, 0);
  head->addWidget(number_, 0, 1);
  head->addWidget(label("data", date_), 0, 2);
  head->addWidget(date_, 0, 3);
  head->addWidget(label("Responsabile", respon_), 0, 4);
  head->addWidget(respon_, 0, 5);
  head->addWidget(Group(this, "GBOGG", "Oggetto", {object_}), 1, 0, 1, 3);
  head->addWidget(Group(this, "GBLAV", "Lavorazione", {step_}), 1, 3, 1, 3);
  AboveBrowser()->addLayout(head);
  totalTime_ = Edit(this, "TOTORE");
  totalCost_ = Edit(this, "TOTCOSTO");
  for (QLineEdit* e : {totalTime_, totalCost_}) {
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
  }
  auto* totals = new QHBoxLayout;
  totals->addStretch(1);
  totals->addWidget(totalTime_);
  totals->addWidget(totalCost_);
  BelowBrowser()->addLayout(totals);

  // mode_ is 0 for a sheet not stored yet and 3 for a stored one. A number made only of blanks
  // counts as none.
  if (numdoc.empty() || rt::AllTrim(numdoc).empty()) {
    mode_ = 0;
    numdoc_ = kNoSheet;
    date_->setText(ui::DateLineText(rt::Date::Today()));
    // A new sheet is typed from its number on, not from its empty list.
    number_->setFocus(Qt::OtherFocusReason);
  } else {
    mode_ = 3;
    // Numbers are held right-aligned in 12 characters: "45" becomes ten blanks followed by "45".
    // Seek and Scope both need this form.
    numdoc_ = rt::PadL(rt::AllTrim(numdoc), 12);
    setWindowTitle("Modifica Statino");
    header_.SetOrder("DOC");
    // The search goes by number alone, so the job order is compared as well. If it differs,
    // headerRecno_ stays 0 and the sheet is reported as gone at the end.
    if (header_.Seek(db::Value(numdoc_)) && !header_.Eof() &&
        rt::AllTrim(header_.COMPROT()) == rt::AllTrim(comprot_)) {
      headerRecno_ = header_.RecNo();
      // Without the lock the sheet still opens for reading; locked_ then bars adding, removing and
      // storing the totals.
      locked_ = data::LOCKR(header_, kOpenLockSeconds);
      number_->setText(Q(rt::AllTrim(header_.NUMDOC())));
      date_->setText(ui::DateLineText(header_.DATAPROT()));
      respon_->setText(Q(rt::RTrim(header_.RESPON())));
    }
    // The header of a stored sheet is shown but no longer edited.
    for (QLineEdit* e : {number_, date_, respon_}) e->setEnabled(false);
  }
  Scope();
  // Opening a sheet only shows its totals. They are stored after a change or on leaving.
  RICALCOLA(false);
  rows_->GoBottom();
  UpdateButtons();
  // Messages come last, when the fields, the list and the buttons already show the sheet's state.
  if (mode_ == 3 && headerRecno_ == 0) {
    shell::ERROR("Lo statino n° " + rt::AllTrim(numdoc) + " non esiste più.");
  } else if (mode_ == 3 && !locked_) {
    std::string holder = data::LockHolder(header_.FileName(), headerRecno_).value_or("");
    shell::WARNING("Lo statino è aperto dall'utente " + rt::Upper(holder) +
                   ",\rnon è possibile effettuare alcuna modifica !");
  }
}

STATINO::~STATINO() {
  // Releases the lock also when the window is destroyed without going through ABBANDONA.
  if (header_.IsOpen()) data::UNLOCKR(header_);
}

// Narrows the list to this sheet. It has to run again whenever numdoc_ changes, as the bounds are
// fixed values taken at the time of the call.
void STATINO::Scope() {
  rows_->SetOrder("DOC");
  // Job order and number, 12 characters each: for "C7" and "45" that is "C7", ten blanks, ten
  // blanks and "45". The same key is the top and the bottom bound, so only rows of exactly this
  // sheet remain.
  const std::string key = rt::PadR(rt::AllTrim(comprot_), 12) + rt::PadR(numdoc_, 12);
  rows_->OrderScope(db::DbServer::kTop, db::Value(key));
  rows_->OrderScope(db::DbServer::kBottom, db::Value(key));
  rows_->GoBottom();
  Browser()->Refresh();
}

bool STATINO::RunOwnOperation(const std::string& name) {
  if (name == "AGGIUNGI") AGGIUNGI();
  else if (name == "DETTAGLIO") DETTAGLIO();
  else if (name == "RIMUOVI") RIMUOVI();
  else if (name == "SALVA") SALVA();
  else return false;
  return true;
}

// A new sheet may be added to without a lock, because adding stores and locks it first. Removing
// needs a stored sheet that is locked. SALVA is offered for a new sheet and for one first stored
// in this window, where it closes the window. Details stay open to all, since the dialog can be
// shown without saving.
bool STATINO::Allowed(const std::string& name) const {
  const bool writable = mode_ == 0 || locked_;
  if (name == "AGGIUNGI") return writable;
  if (name == "RIMUOVI") return mode_ != 0 && locked_;
  if (name == "SALVA") return mode_ == 0 || savedHere_;
  return true;
}

// The object and the step above the list follow the current row, so they are set again after every
// notification of the table.
void STATINO::OnNotify(const db::Notification& n) {
  ui::ListWindow::OnNotify(n);
  AGGIORNA();
}

void STATINO::AGGIORNA() {
  // With no current row, as in an empty sheet, both fields are cleared so that they don't keep the
  // text of the row shown before.
  const bool on = !rows_->Eof();
  object_->setText(on ? Q(rt::RTrim(rows_->OGGETTO())) : QString());
  step_->setText(on ? Q(rt::RTrim(rows_->LAVORAZ())) : QString());
}

// Sums the sheet's rows and shows the totals; with `write` they also go into the header, provided
// that it is stored and locked here.
void STATINO::RICALCOLA(bool write) {
  const SheetTotals t = SumSheet(comprot_, numdoc_);
  totalTime_->setText(Q(t.TimeText()));
  totalCost_->setText(Q(rt::FormatItalian(t.cost, 2, false)));
  // The header is positioned again by its record number before it is written, so the totals can't
  // land on another record.
  if (write && locked_ && headerRecno_ != 0 && header_.GoTo(headerRecno_)) {
    if (const auto refusal = WriteSheetTotals(header_, t)) shell::ERROR(refusal->message);
  }
  Browser()->Refresh();
  UpdateButtons();
}

// Turns the new sheet into a stored one. On false nothing of the window's state has changed: the
// sheet is still new and the clerk can correct the fields and try again.
bool STATINO::StoreNewSheet() {
  const std::optional<rt::Date> date = ui::DateLineValue(date_->text());
  if (!date) return Refuse("CDATA", "Il campo \"data\" non contiene una data valida !");
  const SheetSaveResult r = SaveNewSheet(header_, {comprot_, S(number_->text()), *date, S(respon_->text())});
  if (r.result == SheetSave::kRefused) return Refuse(*r.refusal);
  if (r.result != SheetSave::kWritten) return false;
  headerRecno_ = r.recno;
  // The number comes from the result and not from the field, so list and rows use it as it was
  // stored.
  numdoc_ = r.numdoc;
  // The header must stand on the new record before it is locked and its date is read back.
  header_.GoTo(headerRecno_);
  locked_ = data::LOCKR(header_, kSaveLockSeconds);
  mode_ = 3;
  savedHere_ = true;
  number_->setText(Q(rt::AllTrim(numdoc_)));
  date_->setText(ui::DateLineText(header_.DATAPROT()));
  for (QLineEdit* e : {number_, date_, respon_}) e->setEnabled(false);
  // Until here the list was narrowed to kNoSheet. The totals follow, now that the sheet has its
  // number and its lock.
  Scope();
  RICALCOLA(true);
  return true;
}

void STATINO::SALVA() {
  if (mode_ == 0) {
    if (rt::AllTrim(S(respon_->text())).empty()) {
      Refuse("CRESP", kResponsibleMissing);
      return;
    }
    StoreNewSheet();
    return;
  }
  // The header and the rows of a stored sheet are already written one by one, so saving it means
  // storing the totals, giving up the lock and closing.
  ABBANDONA();
}

void STATINO::AGGIUNGI() {
  // Asked before EDITFORM, which would begin by storing the header of a new sheet.
  if (rt::AllTrim(S(respon_->text())).empty()) {
    Refuse("CRESP", kResponsibleMissing);
    return;
  }
  EDITFORM("S");
}

void STATINO::DETTAGLIO() { EDITFORM("M"); }

void STATINO::EDITFORM(const std::string& rowMode) {
  // Rows are kept under the sheet's number, so a new sheet is stored before its first row is
  // typed. It remains stored even if the row's dialog is then cancelled.
  if (mode_ == 0 && !StoreNewSheet()) return;
  if (rowMode == "M" && rows_->Eof()) return;
  header_.GoTo(headerRecno_);
  // The dialog gets the date and the responsible from the stored header, not from the fields.
  // Record number 0 asks for a new row.
  STATVOCI editor(this, comprot_, numdoc_, header_.DATAPROT(), rt::RTrim(header_.RESPON()),
                  rowMode == "M" ? rows_->RecNo() : 0);
  if (!locked_) editor.SetReadOnly();
  if (editor.exec() == QDialog::Accepted) {
    RICALCOLA(true);
    // Done after the totals, which refresh the list, so that the row just saved ends up as the
    // current one.
    if (editor.SavedRecno() != 0) rows_->GoTo(editor.SavedRecno());
  }
}

void STATINO::RIMUOVI() {
  if (mode_ == 0 || !locked_ || rows_->Eof()) return;
  // If the row wasn't removed the list stays where it is. The totals are summed again in both
  // cases.
  if (RemoveRow(*rows_, rows_->RecNo()) == RowRemove::kRemoved) rows_->GoBottom();
  RICALCOLA(true);
}

void STATINO::ABBANDONA() {
  // Another workstation's overtime spread may have changed rows of this
  // sheet while its header was held here: the totals are stored again.
  if (locked_ && mode_ == 3) RICALCOLA(true);
  // Unlocking comes after the totals, which are written only while locked_ is set; clearing it
  // keeps any later recalculation from writing.
  data::UNLOCKR(header_);
  locked_ = false;
  CloseWindow();
}

// ---------------------------------------------------------------- STATVOCI

STATVOCI::STATVOCI(QWidget* owner, const std::string& comprot, const std::string& numdoc, const rt::Date& date,
                   const std::string& respon, uint32_t recno)
    : ui::DetailDialog(Q("Statino N° " + rt::AllTrim(numdoc) + " del giorno " + rt::DTOC(date) +
                         " - Responsabile: " + respon),
                       owner) {
  // What the row takes from the sheet is copied here once; the dialog doesn't look at the header
  // again.
  e_.comprot = comprot;
  e_.numdoc = numdoc;
  e_.date = date;
  e_.recno = recno;
  e_.ccosto = shell::Glob().settings.oraSt;
  AddBarButton("ADDLAV", "ADD", "Inserisci voce");
  connect(Button("ADDLAV"), &QPushButton::clicked, this, &STATVOCI::ADDLAV);

  AddBarButton("ALLVOCI", "COLLAPSE", "Tutti gli oggetti della commessa");
  connect(Button("ALLVOCI"), &QPushButton::clicked, this, &STATVOCI::ALLVOCI);
  object_ = Combo(this, "CBOGGETTO", WorkObjects(comprot, false));
  object_->setCurrentIndex(-1);
  isStep_ = new QRadioButton("Lavorazione", this);
  isStep_->setObjectName("RBLAV");
  step_ = Combo(this, "CBLAVORAZIONE", WorkSteps(comprot, ""));
  step_->setCurrentIndex(-1);
  isExpense_ = new QRadioButton("Spese", this);
  isExpense_->setObjectName("RBSPESE");
  // The two kinds sit in different frames: one group keeps them exclusive.
  auto* kinds = new QButtonGroup(this);
  kinds->addButton(isStep_);
  kinds->addButton(isExpense_);
  expense_ = Edit(this, "CSPESE", 30);
  oper_ = Combo(this, "CB_OPERATORE", Resources(nullptr));
  machine_ = Combo(this, "CB_MACCHINA", Resources("M"));
  tool_ = Combo(this, "CB_UTENSILE", Resources("U"));
  std::vector<std::string> charges{kNoChoice};
  for (const std::string& c : ChargeNames()) charges.push_back(c);
  charge_ = Combo(this, "CB_ADD", charges);
  hours_ = Edit(this, "CORE", 5);
  // Only digits, and an empty field is accepted too: leaving the hours fills in the zeros.
  hours_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), hours_));
  minutes_ = Edit(this, "CMINUTI", 2);
  minutes_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), minutes_));
  qty_ = Number(this, "CQTA", 6, 3);
  auto_ = new QCheckBox("Automatico", this);
  auto_->setObjectName("CB_AUTO");
  orest_ = Number(this, "COREST", 6, 3);
  cost_ = Number(this, "CCOSTO", 10, 2);
  totalHours_ = Number(this, "CTOTOREST", 6, 3, true);
  total_ = Number(this, "CTOT", 10, 2, true);
  // The totals are results of CALCTLAV, so Tab and the mouse pass over them.
  totalHours_->setFocusPolicy(Qt::NoFocus);
  total_->setFocusPolicy(Qt::NoFocus);

  QGridLayout* f = Form();
  f->addWidget(Group(this, "GBOGG", "Oggetto", {object_}), 0, 0, 1, 4);
  f->addWidget(Group(this, "GBLAV", "Lavorazione", {isStep_, step_}), 1, 0, 1, 4);
  f->addWidget(Group(this, "GBSPESE", "Spese", {isExpense_, expense_}), 2, 0, 1, 4);
  f->addWidget(Group(this, "GB_OPER", "Operatore", {oper_}), 3, 0, 1, 2);
  f->addWidget(Group(this, "GB_MACC", "Macchina", {machine_}), 3, 2, 1, 2);
  f->addWidget(Group(this, "GB_UTENSILE", "Utensile", {tool_}), 4, 0, 1, 2);
  f->addWidget(Group(this, "GB_ADD", "Addizionale", {charge_}), 4, 2, 1, 2);
  auto* hLabel = new QLabel("h.", this);
  auto* mLabel = new QLabel("'", this);
  f->addWidget(Group(this, "GBTEMPO", "Tempo impiegato", {hours_, hLabel, minutes_, mLabel}), 5, 0);
  // A quantity is a count of pieces: it replaces the time worked, each piece
  // at the standard hours typed beside it.
  auto* pieces = new QLabel("pezzi", this);
  pieces->setBuddy(qty_);
  qty_->setToolTip("Pezzi lavorati: sostituiscono il tempo impiegato");
  f->addWidget(Group(this, "GBQTA", "Q.tà", {qty_, pieces}), 5, 1);
  auto* orestLabel = new QLabel("Ore standard", this);
  orestLabel->setBuddy(orest_);
  orestUnit_ = new QLabel(this);
  orestUnit_->setObjectName("ORESTUNIT");
  auto* euro = new QLabel(QString::fromUtf8("€"), this);
  euro->setBuddy(cost_);
  f->addWidget(Group(this, "GB_COSTO", "Costo", {auto_, orestLabel, orest_, orestUnit_, euro, cost_}), 5, 2, 1, 2);
  auto* totLabel = new QLabel("Ore standard", this);
  auto* totEuro = new QLabel(QString::fromUtf8("€"), this);
  f->addWidget(Group(this, "GB_TOT", "Totale", {totLabel, totalHours_, totEuro, total_}), 6, 2, 1, 2);

  for (QWidget* w : {static_cast<QWidget*>(hours_), static_cast<QWidget*>(minutes_), static_cast<QWidget*>(qty_),
                     static_cast<QWidget*>(orest_), static_cast<QWidget*>(cost_)}) {
    // These five fields are worked out when they are left, or for the minutes also while typing;
    // see eventFilter.
    w->installEventFilter(this);
  }
  // `activated` and `clicked` are sent for the clerk's own choices only. Load, FINDLAV and
  // SetChoice can therefore fill boxes and set buttons without starting these handlers, which
  // would overwrite what was just loaded.
  connect(object_, &QComboBox::activated, this, [this] { ObjectChosen(); });
  connect(step_, &QComboBox::activated, this, [this] { StepChosen(); });
  connect(isStep_, &QRadioButton::clicked, this, [this] { KindChosen(true); });
  connect(isExpense_, &QRadioButton::clicked, this, [this] { KindChosen(false); });
  for (QComboBox* box : {oper_, machine_, tool_}) {
    connect(box, &QComboBox::activated, this, [this] { ResourceChosen(); });
  }
  connect(charge_, &QComboBox::activated, this, [this] { ChargeChosen(); });
  connect(auto_, &QCheckBox::clicked, this, [this] { AutoClicked(); });

  const double s = shell::Glob().settings.oraSt;
  if (recno == 0) {
    isStep_->setChecked(true);
    for (QComboBox* box : {oper_, machine_, tool_, charge_}) SetChoice(box, kNoChoice);
    expense_->setEnabled(false);
    // Quantity and charge open up once a step is chosen or picked from the items.
    qty_->setEnabled(false);
    charge_->setEnabled(false);
    hours_->clear();
    minutes_->clear();
    // A new row starts from one standard hour at the standard hourly cost, for example 1 and
    // 30,00.
    orest_->SetValue(rt::Value(1.0));
    cost_->SetValue(rt::Value(s));
  } else {
    Load(recno);
  }
  auto_->setChecked(e_.autoc);
  // Not automatic, so the standard hours and the cost of a stored row stay as loaded and only the
  // totals are worked out.
  CALCTLAV(false);
}

// Selects `value` in the box, blank meaning kNoChoice. A text not in the list is added, so a row
// keeps the operator or machine it was stored with even if the table no longer has it.
void STATVOCI::SetChoice(QComboBox* box, const std::string& value) {
  const QString text = Q(rt::RTrim(value).empty() ? std::string(kNoChoice) : rt::RTrim(value));
  int i = box->findText(text);
  if (i < 0) {
    box->addItem(text);
    i = box->count() - 1;
  }
  box->setCurrentIndex(i);
}

void STATVOCI::Load(uint32_t recno) {
  // Set before anything else, because CALCTLAV looks at it to keep the choice between step and
  // expense closed for an existing row.
  editing_ = true;
  plant::STDETT row({}, true, true);
  if (!row.GoTo(recno) || row.Eof()) return;
  // What an existing row is about, its object and its step or expense, is fixed; the time, the
  // resources and the costs are what can change.
  Button("ADDLAV")->setEnabled(false);
  for (QWidget* w : {static_cast<QWidget*>(object_), static_cast<QWidget*>(isStep_), static_cast<QWidget*>(step_),
                     static_cast<QWidget*>(isExpense_), static_cast<QWidget*>(expense_)}) {
    w->setEnabled(false);
  }
  e_.h = row.H();
  e_.autoc = row.AUTOC();
  if (e_.h) qty_->setEnabled(false);
  e_.compon = plant::PartCode(row.COMPON());
  const std::string charge = rt::RTrim(row.ADDIZ());
  SetChoice(charge_, charge);
  if (!charge.empty()) {
    // The kind and the value of the charge come from the row and not from ADDIZVAL, so a later
    // change of the charge's value doesn't alter the row.
    e_.perc = row.PERC();
    e_.chargeValue = row.ADDC();
  }
  // A row whose charge is itself an overtime charge starts with no separate overtime cost; any
  // other keeps its COSTO_S.
  e_.overtimeCost = IsOvertimeCharge(charge) ? 0 : row.COSTO_S();
  // A blank SPESE marks the row of a step; anything else is an expense.
  if (rt::AllTrim(row.SPESE()).empty()) {
    isStep_->setChecked(true);
    step_->clear();
    step_->addItem(Q(rt::RTrim(row.LAVORAZ())));
    step_->setCurrentIndex(0);
    SetChoice(machine_, row.MACCH());
    SetChoice(tool_, row.UTEN());
    const std::string ore = row.ORE();
    // ORE holds the hours in characters 1 to 9 and the minutes in 11 and 12, with one character
    // between them.
    hours_->setText(Q(rt::AllTrim(rt::SubStr(ore, 1, 9))));
    minutes_->setText(Q(rt::AllTrim(rt::SubStr(ore, 11, 2))));
  } else {
    isExpense_->setChecked(true);
    e_.step = false;
    expense_->setText(Q(rt::RTrim(row.SPESE())));
    SetChoice(machine_, "");
    SetChoice(tool_, "");
    charge_->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(oper_), static_cast<QWidget*>(machine_), static_cast<QWidget*>(tool_),
                       static_cast<QWidget*>(hours_), static_cast<QWidget*>(minutes_),
                       static_cast<QWidget*>(auto_), static_cast<QWidget*>(orest_)}) {
      w->setEnabled(false);
    }
  }
  object_->clear();
  object_->addItem(Q(rt::RTrim(row.OGGETTO())));
  object_->setCurrentIndex(0);
  SetChoice(oper_, row.OPER());
  e_.operatorHours = row.OREOP();
  e_.corest = row.OREST();
  orest_->SetValue(rt::Value(row.OREST()));
  e_.qta = row.QTA();
  qty_->SetValue(rt::Value(row.QTA()));
  // The row stores the cost of one standard hour, while the field shows that of all of them: 30
  // with 1.5 standard hours shows 45.
  cost_->SetValue(rt::Value(rt::Round(row.COSTO() * row.OREST(), 2)));
  if (e_.autoc) {
    orest_->setEnabled(false);
    cost_->setEnabled(false);
  }
  if (!e_.h && RowHours(row.ORE()) == 0) e_.autoc = false;
}

void STATVOCI::ALLVOCI() {
  allObjects_ = !allObjects_;
  SetBarTooltip("ALLVOCI", allObjects_ ? "Tutti gli oggetti della commessa"
                                       : "Solo gli oggetti con lavorazioni a preventivo");
  Button("ALLVOCI")->setIcon(QIcon(ui::LoadImage(allObjects_ ? "EXPAND" : "COLLAPSE")));
  object_->clear();
  for (const std::string& o : WorkObjects(e_.comprot, allObjects_)) object_->addItem(Q(o));
  object_->setCurrentIndex(object_->count() > 0 ? 0 : -1);
}

void STATVOCI::ObjectChosen() {
  // The steps depend on the object, so the old ones are dropped and none is chosen until the clerk
  // picks one.
  step_->clear();
  for (const std::string& s : WorkSteps(e_.comprot, S(object_->currentText()))) step_->addItem(Q(s));
  step_->setCurrentIndex(-1);
  CALCTLAV(e_.autoc);
}

// Looks up the chosen step among the job order's nodes and takes over its resources, part code and
// standard hours; e_.h tells whether it is worked by the hour. It changes e_ and the boxes only:
// StepChosen puts the hours and the cost on screen. If the table can't be used, everything is left
// as it was.
void STATVOCI::FINDLAV() {
  plant::COMMPA_V nodes({}, true, true);
  if (!nodes.IsOpen() || !nodes.SetOrder("TORDPROP")) return;
  // Job order in 20 characters, then "P", the type that SALVARIGA also requires of a step.
  const std::string key = rt::PadR(rt::AllTrim(e_.comprot), 20) + "P";
  nodes.OrderScope(db::DbServer::kTop, db::Value(key));
  nodes.OrderScope(db::DbServer::kBottom, db::Value(key));
  // Only the last 60 characters of the object's entry are compared, without trailing blanks, so
  // text placed before them in the list doesn't prevent a match.
  const std::string object = rt::RTrim(rt::Right(S(object_->currentText()), 60));
  const std::string step = rt::RTrim(S(step_->currentText()));
  for (nodes.GoTop(); !nodes.Eof(); nodes.Skip()) {
    if (rt::RTrim(nodes.OGGETTO()) == object && rt::RTrim(nodes.DESCRIZ()) == step) {
      SetChoice(oper_, nodes.OPERATORE());
      SetChoice(machine_, nodes.MACCHINA());
      SetChoice(tool_, nodes.UTENSILE());
      e_.compon = plant::PartCode(nodes.COMPON());
      e_.h = nodes.H();
      // With the automatic cost, the hours come from the resources just set, so this has to follow
      // the three choices above. Otherwise the node's own proposal is taken.
      if (auto_->isChecked()) {
        const StandardHours p = CALC_OREST(S(oper_->currentText()), S(machine_->currentText()),
                                           S(tool_->currentText()));
        e_.operatorHours = p.operatorHours;
        e_.corest = p.total;
      } else {
        e_.corest = ProposedStandardHours(nodes);
      }
      return;
    }
  }
  // No node matches: the row falls back to no resources and one standard hour, so nothing of a
  // step chosen before remains.
  for (QComboBox* box : {oper_, machine_, tool_}) SetChoice(box, kNoChoice);
  e_.compon.clear();
  e_.operatorHours = 1;
  e_.corest = 1;
}

void STATVOCI::StepChosen() {
  FINDLAV();
  orest_->SetValue(rt::Value(e_.corest));
  cost_->SetValue(rt::Value(rt::Round(e_.corest * shell::Glob().settings.oraSt, 2)));
  // A step worked by the hour takes its time from hours and minutes; a quantity left over would
  // replace them, so it is zeroed and closed.
  qty_->setEnabled(!e_.h);
  if (e_.h) qty_->SetValue(rt::Value(0.0));
  if (!rt::AllTrim(S(step_->currentText())).empty()) charge_->setEnabled(true);
  CALCTLAV(e_.autoc);
}

// Opens the fields of one kind and clears those of the other, so that nothing typed for a step
// remains in an expense or the reverse. Back on a step, the quantity stays closed until the step
// is chosen.
void STATVOCI::KindChosen(bool step) {
  e_.step = step;
  step_->setEnabled(step);
  expense_->setEnabled(!step);
  for (QWidget* w : {static_cast<QWidget*>(machine_), static_cast<QWidget*>(tool_), static_cast<QWidget*>(hours_),
                     static_cast<QWidget*>(minutes_), static_cast<QWidget*>(auto_), static_cast<QWidget*>(orest_)}) {
    w->setEnabled(step);
  }
  if (step) {
    expense_->clear();
    qty_->SetValue(rt::Value(0.0));
    qty_->setEnabled(false);
    cost_->SetValue(rt::Value(0.0));
  } else {
    step_->setCurrentIndex(-1);
    SetChoice(machine_, kNoChoice);
    SetChoice(tool_, kNoChoice);
    SetChoice(charge_, kNoChoice);
    charge_->setEnabled(false);
    e_.perc = false;
    e_.chargeValue = 0;
    hours_->clear();
    minutes_->clear();
    // The automatic cost is drawn from operator, machine and tool and from the time worked, so it
    // is switched off for an expense.
    e_.autoc = false;
    auto_->setChecked(false);
    qty_->setEnabled(true);
    // An expense starts as one piece with its cost still to be typed; its standard hours are
    // derived from that cost in Entry.
    qty_->SetValue(rt::Value(1.0));
    orest_->SetValue(rt::Value(0.0));
    cost_->SetValue(rt::Value(0.0));
    e_.corest = 0;
  }
  CALCTLAV(false);
}

void STATVOCI::ResourceChosen() {
  // The automatic cost needs at least one resource. When the last is taken away the row goes back
  // to manual and its two fields open again, before the recalculation below reads the new state.
  if (e_.autoc && StoredChoice(S(oper_->currentText())).empty() && StoredChoice(S(machine_->currentText())).empty() &&
      StoredChoice(S(tool_->currentText())).empty()) {
    shell::WARNING("Non è stato selezionato alcun operatore, macchina o utensile,\rquindi non esistono elementi per "
                   "calcolare il costo !");
    e_.autoc = false;
    auto_->setChecked(false);
    orest_->setEnabled(true);
    cost_->setEnabled(true);
  }
  CALCTLAV(e_.autoc);
}

void STATVOCI::ChargeChosen() {
  const ChargeValue v = ADDIZVAL(S(charge_->currentText()));
  // The charge's kind and value are held in e_ because no widget shows them; Entry passes them on
  // with the charge's name.
  e_.perc = v.perc;
  e_.chargeValue = v.value;
  CALCTLAV(e_.autoc);
}

void STATVOCI::AutoClicked() {
  if (auto_->isChecked()) {
    // The automatic cost is accepted only with a resource and a time other than zero. The
    // resources are checked first, so with both missing only that warning appears.
    const double hours = RowHours(RowTimeText(S(hours_->text()), S(minutes_->text())));
    if (StoredChoice(S(oper_->currentText())).empty() && StoredChoice(S(machine_->currentText())).empty() &&
        StoredChoice(S(tool_->currentText())).empty()) {
      e_.autoc = false;
      shell::WARNING("Non è stato selezionato alcun operatore, macchina o utensile,\rquindi non esistono elementi "
                     "per calcolare il costo !");
    } else if (hours == 0) {
      e_.autoc = false;
      hours_->setFocus();
      shell::WARNING("Il calcolo automatico del costo necessita\rdel 'Tempo Impiegato' !");
    } else {
      e_.autoc = true;
    }
  } else {
    e_.autoc = false;
  }
  // Puts the box back to the state that was accepted. setChecked doesn't send `clicked`, so this
  // handler isn't entered again.
  auto_->setChecked(e_.autoc);
  orest_->setEnabled(!e_.autoc);
  cost_->setEnabled(!e_.autoc);
  if (!e_.autoc) {
    // Manual entry starts afresh from one standard hour at the standard cost, whatever the
    // automatic calculation had shown.
    e_.corest = 1;
    orest_->SetValue(rt::Value(1.0));
    cost_->SetValue(rt::Value(shell::Glob().settings.oraSt));
  }
  CALCTLAV(e_.autoc);
}

// Refreshes the totals from what is on screen. With `automatic` the standard hours are first taken
// from the chosen resources and written over the fields: 1.5 hours at 30 show a cost of 45.
// Without it the fields are used as they stand.
void STATVOCI::CALCTLAV(bool automatic) {
  const double s = shell::Glob().settings.oraSt;
  if (automatic) {
    const StandardHours p = CALC_OREST(S(oper_->currentText()), S(machine_->currentText()), S(tool_->currentText()));
    e_.operatorHours = p.operatorHours;
    e_.corest = p.total;
    orest_->SetValue(rt::Value(p.total));
    cost_->SetValue(rt::Value(rt::Round(p.total * s, 2)));
  }
  orestUnit_->setText(StandardUnit());
  // The qualified name is needed: inside the class, CALCTLAV alone is this method. When the entry
  // can't be costed there is no result and both totals show 0.
  const std::optional<RowCosting> c = production::CALCTLAV(Entry(), s);
  totalHours_->SetValue(rt::Value(c ? rt::Round(c->totalHours, 3) : 0.0));
  total_->SetValue(rt::Value(c ? rt::Round(c->totalCost, 2) : 0.0));
  isStep_->setEnabled(!editing_);
  isExpense_->setEnabled(!editing_);
}

QString STATVOCI::StandardUnit() const {
  // Rounded to the field's three decimals, so a remainder like 0.0004 doesn't count as a quantity.
  return rt::Round(ValueOf(qty_), 3) != 0 ? QString("per pezzo") : QString("per ora di lavoro");
}

// Starts from e_ for what no field shows, such as the part code and the operator's hours, then
// puts the fields' current contents over it. Costing and saving both take their row from here, so
// what is saved is what the totals were worked out from.
RowEntry STATVOCI::Entry() const {
  RowEntry e = e_;
  e.step = isStep_->isChecked();
  e.object = S(object_->currentText());
  // The text of the kind not chosen is left blank, so a row never carries a step and an expense
  // together.
  e.stepText = e.step ? S(step_->currentText()) : "";
  e.expense = e.step ? "" : S(expense_->text());
  e.oper = S(oper_->currentText());
  e.macch = S(machine_->currentText());
  e.uten = S(tool_->currentText());
  e.hoursText = S(hours_->text());
  e.minutesText = S(minutes_->text());
  e.qta = ValueOf(qty_);
  e.corest = ValueOf(orest_);
  e.ccosto = ValueOf(cost_);
  // An expense's standard hours always follow its unit cost.
  const double s = shell::Glob().settings.oraSt;
  // A unit cost of 45 at 30 an hour gives 1.5 standard hours. With no standard cost the hours are
  // 0, which avoids dividing by it.
  if (!e.step) e.corest = s == 0 ? 0 : rt::Round(e.ccosto / s, 3);
  e.autoc = e_.autoc;
  e.charge = S(charge_->currentText());
  return e;
}

bool STATVOCI::eventFilter(QObject* watched, QEvent* event) {
  // The filter sees a key before the field does. Digits selected here are thus replaced by the key
  // when the field receives it.
  if (watched == minutes_) MinutesTyping(event);
  // Each field's figures are brought up to date as it loses the focus. The event is then passed
  // on, as the field has its own work to do on leaving.
  if (event->type() == QEvent::FocusOut) {
    if (watched == hours_) HoursLeft();
    if (watched == minutes_) MinutesLeft();
    if (watched == qty_) CALCTLAV(false);
    if (watched == orest_) StandardHoursLeft();
    if (watched == cost_) CostLeft();
  }
  return ui::DetailDialog::eventFilter(watched, event);
}

void STATVOCI::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // On a button, Return is left to the base class.
  if (enter && qobject_cast<QPushButton*>(focusWidget()) == nullptr) {
    // Return on a step's row that lacks its operator or its work moves on
    // to that field; pressed there, the save says what is missing.
    if (const std::optional<data::Refusal> missing = MissingWork(Entry())) {
      // The refusal names its field by object name, so the names given in the constructor have to
      // match those MissingWork uses.
      auto* field = findChild<QWidget*>(QString::fromStdString(missing->field));
      if (field != nullptr && field->isEnabled() && field != focusWidget()) {
        field->setFocus(Qt::TabFocusReason);
        if (auto* line = qobject_cast<QLineEdit*>(field)) line->selectAll();
        event->accept();
        return;
      }
    }
  }
  ui::DetailDialog::keyPressEvent(event);
}

void STATVOCI::HoursLeft() {
  // Empty hours become "0" and empty minutes "00"; minutes already typed are kept.
  if (rt::Val(S(hours_->text())) == 0) hours_->setText("0");
  if (minutes_->text().isEmpty()) minutes_->setText("00");
  CALCTLAV(false);
}

void STATVOCI::MinutesTyping(QEvent* event) {
  // The box is full as soon as the hours are left ("00"), so a digit typed
  // behind the caret a click leaves would be refused: entered afresh, by the
  // keys or by the mouse, the first digit starts the minutes anew.
  switch (event->type()) {
    case QEvent::FocusIn: {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      // The window coming back (a box closed) leaves the typing as it was.
      if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
      // minutesEntered_ means that the next digit replaces the contents: from "00", typing 3 and 0
      // gives "30". minutesClicked_ marks an entry by mouse, whose button press arrives after the
      // focus and must not count as a second click.
      minutesEntered_ = true;
      minutesClicked_ = reason == Qt::MouseFocusReason;
      return;
    }
    case QEvent::MouseButtonPress:
      // The click that entered the box; a later one places the caret where
      // the clerk wants it.
      if (!minutesClicked_) minutesEntered_ = false;
      minutesClicked_ = false;
      return;
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      // A modifier held down (Shift, AltGr) is no key of its own.
      if (key->key() == Qt::Key_Shift || key->key() == Qt::Key_Control || key->key() == Qt::Key_Alt ||
          key->key() == Qt::Key_AltGr || key->key() == Qt::Key_Meta)
        return;
      const QString typed = key->text();
      // Only a digit starts anew. After any other key, such as an arrow or Backspace, the contents
      // are edited in place.
      if (minutesEntered_ && typed.size() == 1 && typed.at(0).isDigit()) minutes_->selectAll();
      minutesEntered_ = false;
      return;
    }
    default:
      return;
  }
}

void STATVOCI::MinutesLeft() {
  const std::string typed = rt::AllTrim(S(minutes_->text()));
  // Minutes over 59 are replaced by the last ones accepted and the focus is taken back.
  if (rt::Val(typed) > 59) {
    minutes_->setText(Q(e_.minutesText));
    minutes_->setFocus();
    return;
  }
  // Kept as two digits: "5" becomes "05" and an empty field "00".
  e_.minutesText = rt::PadL(typed.empty() ? "0" : typed, 2, "0");
  minutes_->setText(Q(e_.minutesText));
  CALCTLAV(false);
}

void STATVOCI::StandardHoursLeft() {
  if (converting_) {
    converting_ = false;
    return;
  }
  const double value = ValueOf(orest_);
  // A zero isn't accepted as standard hours: the last value comes back.
  if (value == 0) {
    orest_->SetValue(rt::Value(e_.corest));
  } else {
    e_.corest = value;
  }
  // Hours and cost are each derived from the other. The flag makes the next of the two fields to
  // be left skip its conversion, as rounding may not lead back: at 3 an hour, 1.111 hours cost
  // 3.33, which would return as 1.11.
  converting_ = true;
  cost_->SetValue(rt::Value(rt::Round(e_.corest * shell::Glob().settings.oraSt, 2)));
  CALCTLAV(false);
}

void STATVOCI::CostLeft() {
  if (converting_) {
    converting_ = false;
    return;
  }
  const double s = shell::Glob().settings.oraSt;
  // The hours are the cost divided by the standard hourly cost, so without one there is nothing to
  // derive.
  if (s == 0) {
    shell::WARNING(kNoStandardCost);
    return;
  }
  converting_ = true;
  e_.corest = rt::Round(ValueOf(cost_) / s, 3);
  orest_->SetValue(rt::Value(e_.corest));
  CALCTLAV(false);
}

void STATVOCI::ADDLAV() {
  items::ItemListOpening opening;
  // The dialog is named as receiver of the list's choice, which is handled in SALVARIGA.
  opening.receiver = this;
  opening.side = "V";
  opening.marker = "P";
  (new items::ITEM(opening))->ExecModal(this);
}

// Takes a step picked from the item list into the row. False means that the item was refused with
// a message, and nothing of the row has changed by then.
bool STATVOCI::SALVARIGA(items::ITEMS& item, const items::RowRequest&) {
  if (item.TIPO() != "P") {
    shell::ERROR("'" + rt::RTrim(item.DESCRIZ()) + "' non è una lavorazione !");
    return false;
  }
  const double s = shell::Glob().settings.oraSt;
  // The price of an item not worked by the hour is divided by the standard cost further down, so a
  // zero has to be refused first.
  if (!item.H() && s == 0) {
    shell::ERROR(kNoStandardCost);
    return false;
  }
  e_.compon = plant::PartCode(item.CODICE());
  // Added to the box because the picked step need not be among those of the job order.
  step_->addItem(Q(rt::RTrim(item.DESCRIZ())));
  step_->setCurrentIndex(step_->count() - 1);
  SetChoice(oper_, item.OPERATORE());
  SetChoice(machine_, item.MACCHINA());
  SetChoice(tool_, item.UTENSILE());
  e_.h = item.H();
  qty_->setEnabled(!e_.h);
  if (!e_.h) {
    qty_->SetValue(rt::Value(1.0));
    // The price is expressed in standard hours: 45 at 30 an hour gives 1.5 for one piece.
    orest_->SetValue(rt::Value(rt::Round(item.LISTINO1() / s, 3)));
    cost_->SetValue(rt::Value(item.LISTINO1()));
  }
  e_.autoc = item.AUTOC();
  auto_->setChecked(e_.autoc);
  orest_->setEnabled(!e_.autoc);
  cost_->setEnabled(!e_.autoc);
  e_.operatorHours = item.OREST();
  e_.corest = item.OREST();
  // DURATA is read with the same layout as a row's ORE. An item without a duration leaves the time
  // already typed.
  if (!rt::AllTrim(item.DURATA()).empty()) {
    hours_->setText(Q(rt::AllTrim(rt::SubStr(item.DURATA(), 1, 9))));
    minutes_->setText(Q(rt::AllTrim(rt::SubStr(item.DURATA(), 11, 2))));
  }
  charge_->setEnabled(true);
  return true;
}

void STATVOCI::SetReadOnly() { Button("SALVA")->setEnabled(false); }

bool STATVOCI::Save() {
  // F5 in a field saves without leaving it: what leaving does is done now.
  QWidget* focused = focusWidget();
  if (focused == hours_) HoursLeft();
  if (focused == orest_) StandardHoursLeft();
  if (focused == cost_) CostLeft();
  // Checked here with a message, since saving from within the field doesn't pass through
  // MinutesLeft.
  if (rt::Val(S(minutes_->text())) > 59) return Refuse("CMINUTI", "Il campo \"'\" (minuti) non può superare 59 !");
  const RowEntry e = Entry();
  // The standard hours of an expense come from dividing its cost by the standard hourly cost.
  if (!e.step && shell::Glob().settings.oraSt == 0) return Refuse("CCOSTO", kNoStandardCost);
  if (const std::optional<data::Refusal> missing = MissingWork(e)) return Refuse(*missing);
  // A table object of its own, so saving doesn't move the position or the bounds of the window's
  // list.
  plant::STDETT rows;
  QWidget* self = this;
  // The question is handed over as a function, for SaveRow to put it if needed. It goes through
  // the hook, with this dialog as owner of whatever window appears.
  const RowSaveResult r = SaveRow(rows, e, shell::Glob().settings.oraSt, OvertimePercent(),
                                  [self](const rt::Date& d, std::string_view oper, double hours) {
                                    return OvertimeQuestionHook()(self, d, oper, hours);
                                  });
  if (r.result == RowSave::kRefused) return Refuse(*r.refusal);
  if (r.result == RowSave::kLocked) {
    shell::WARNING(r.refusal->message);
    return false;
  }
  if (r.result != RowSave::kSaved) {
    shell::ERROR("Impossibile registrare la riga dello statino.");
    return false;
  }
  // The row itself is saved at this point. Rows of the day that couldn't take their share are
  // listed in a warning, and the save still counts as done.
  if (!r.overtimeProblems.empty()) {
    std::string text = "Lo straordinario non è stato attribuito a tutte le righe del giorno:";
    for (const std::string& p : r.overtimeProblems) text += "\r" + p;
    shell::WARNING(text);
  }
  // EDITFORM reads this number to move the list to the row.
  savedRecno_ = r.recno;
  return true;
}

// ---------------------------------------------------------- STRAORDINARIO

STRAORDINARIO::STRAORDINARIO(QWidget* owner, const rt::Date& date, std::string_view oper, double dayHours)
    : QDialog(owner) {
  setObjectName("STRAORDINARIO");
  setWindowTitle("Rilevazione straordinario");
  // The hours beyond 8 in the day are given as overtime: a day of 9.5 hours shows 1,50.
  auto* message = new QLabel(Q("Il giorno " + rt::DTOC(date) + " l' operatore " + rt::RTrim(oper) +
                               "\nha totalizzato " + rt::AllTrim(rt::FormatItalian(dayHours - 8, 2, false)) +
                               " ore di lavoro straordinario."),
                             this);
  message->setObjectName("CMSG");
  QFont bold = message->font();
  bold.setBold(true);
  message->setFont(bold);
  spread_ = new QRadioButton(QString::fromUtf8("Distribuire il costo dello straordinario\nsu tutte le lavorazioni "
                                               "della giornata in\nproporzione alla loro durata"),
                             this);
  spread_->setObjectName("RBEQUO");
  whole_ = new QRadioButton(
      QString::fromUtf8("Attribuire il costo dello straordinario\nunicamente a questa lavorazione"), this);
  whole_->setObjectName("RBTUTTO");
  none_ = new QRadioButton(QString::fromUtf8("Nessuno straordinario, che verrà\ncalcolato manualmente"), this);
  none_->setObjectName("RBNO");
  for (QRadioButton* b : {spread_, whole_, none_}) b->setFont(bold);
  spread_->setChecked(true);
  auto* ok = new QPushButton("Conferma", this);
  ok->setObjectName("PBOK");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &STRAORDINARIO::PBOK);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(message);
  layout->addWidget(spread_);
  layout->addWidget(whole_);
  layout->addWidget(none_);
  layout->addWidget(ok);
  // Closing otherwise than by "Conferma" charges no overtime.
  choice_ = {false, false};
}

void STRAORDINARIO::PBOK() {
  // The first value says whether overtime is charged at all, the second whether it is spread over
  // the day. Charging it all to this row gives true and false.
  choice_ = {!none_->isChecked(), spread_->isChecked()};
  accept();
}

STATINO* OpenWorkSheet(QMdiArea* area, const std::string& comprot, const std::string& numdoc, QWidget* owner) {
  // A blank `numdoc` opens a new sheet, any other the stored sheet of that number in this job
  // order.
  auto* w = new STATINO(comprot, numdoc);
  if (area != nullptr) {
    w->ShowInArea(area);
  } else {
    w->ExecModal(owner);
  }
  return w;
}

}  // namespace production
