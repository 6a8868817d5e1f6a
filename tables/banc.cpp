/*
 * Shows the banks in a list, edits one of them in a modal card, and lets other forms use the same
 * list to choose a bank. The list and its card share one table object: the window filters and
 * moves it, and the card loads from the current record and saves through it. Inside the card the
 * data goes from the table to card_, from there to the boxes by Show, and back by Gather before a
 * check or a save. The flag company_, set in FILTRA from the selected tab, decides which banks are
 * listed, which buttons are allowed and what METTILEVA does. In the picker company_ stays false,
 * and the choice is handed over through okBank_.
 */
#include "tables/banc.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <variant>

#include "base/msgbox.h"
#include "data/lockr.h"
#include "platform/rt/text.h"
#include "tables/core/iban.h"
#include "tables/tables_env.h"
#include "ui/images.h"
#include "ui/upper_edit.h"
#include "ui/vantissle.h"

namespace tables {
namespace banc_gui_internal {

// The most characters the note may hold; longer text is cut as it is typed or pasted.
constexpr int kNoteWidth = 100;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Puts the label in `column` and its box in the column after it, so a pair takes two grid columns.
// A maxLength of 0 or less leaves Qt's own limit. The object names matter: Edit and findChild look
// the widgets up by them.
QLineEdit* LabelledEdit(QWidget* owner, QGridLayout* grid, int row, int column, const char* labelName,
                        const char* label, const char* name, int maxLength, bool upper, bool bold) {
  auto* edit = new QLineEdit(owner);
  edit->setObjectName(name);
  if (maxLength > 0) edit->setMaxLength(maxLength);
  if (upper) ui::MakeUpperCase(edit);
  if (bold) {
    QFont f = edit->font();
    f.setBold(true);
    edit->setFont(f);
  }
  auto* text = new QLabel(label, owner);
  text->setObjectName(labelName);
  text->setBuddy(edit);
  grid->addWidget(text, row, column);
  grid->addWidget(edit, row, column + 1);
  return edit;
}

// ELISEL stands in both sets with opposite meanings: in the picker it chooses the bank, in the
// full window it deletes it. BANC::ELISEL tells them apart by picker_.
std::vector<ui::ListWindow::ButtonSpec> Buttons(bool picker) {
  if (picker) {
    // A bank missing from the table is entered here and chosen at once.
    return {{"AIUTO", "Aiuto", "", true},
            {"NUOVO", "Nuovo Inserimento"},
            {"ELISEL", "Seleziona Banca", "ADD", false, 5, true},
            {"ABBANDONA", "Abbandona"}};
  }
  return {{"AIUTO", "Aiuto", "", true},
          {"METTILEVA", "Depenna dalle banche Aziendali", "DEL", false, -1, true},
          {"NUOVO", "Nuovo Inserimento"},
          {"MODIFICA", "Visualizza dettaglio", "", false, 0, true},
          {"ELISEL", "Elimina voce", "ELIMINA", false, 6, true},
          {"ABBANDONA", "Abbandona"}};
}

}  // namespace banc_gui_internal

// Builds the boxes, fills them from the current record and then closes those the mode does not let
// the user change. The closing comes last because it depends on what was loaded, such as the BIC,
// the country and the ledger account.
BANCFORM::BANCFORM(QWidget* owner, BANKT& table, int mode, bool company)
    : ui::DetailDialog(mode == 0   ? "Inserimento nuova BANCA"
                   : mode == 2 ? "Dettaglio BANCA"
                               : "Inserimento nuovo rapporto BANCA",
                   owner),
      table_(table) {
  using banc_gui_internal::LabelledEdit;
  SetHelpTopic("Banche");
  card_.mode = mode;
  card_.company = company;
  card_.chartAvailable = static_cast<bool>(Env().pickAccount);
  QGridLayout* grid = Form();

  auto* ibanRow = new QHBoxLayout;
  auto* ibanLabel = new QLabel("IBAN", this);
  ibanLabel->setObjectName("FTIBAN");
  ibanRow->addWidget(ibanLabel);
  // Boxes are numbered from 1 in names and handlers but from 0 in iban_, hence the k - 1. Nine
  // boxes of four hold the longest IBAN, 34 characters: eight full ones and two in the ninth.
  for (int k = 1; k <= 9; ++k) {
    auto* box = new QLineEdit(this);
    box->setObjectName(QString("CIBAN%1").arg(k));
    box->setMaxLength(4);
    ui::MakeUpperCase(box);
    box->installEventFilter(this);
    // textEdited, unlike textChanged, is not emitted by setText, so filling the boxes in Show does
    // not set off the jumps from box to box.
    connect(box, &QLineEdit::textEdited, this, [this, k] { IbanTyped(k); });
    ibanRow->addWidget(box);
    iban_[static_cast<size_t>(k - 1)] = box;
  }
  ibanLabel->setBuddy(iban_[0]);
  grid->addLayout(ibanRow, 0, 0, 1, 4);
  bic_ = LabelledEdit(this, grid, 0, 4, "FTBIC", "BIC", "CBIC", 11, true, false);
  abi_ = LabelledEdit(this, grid, 1, 0, "SC_ABI", "ABI", "CABI", 5, false, true);
  des_ = LabelledEdit(this, grid, 1, 2, "SC_DES", "Banca", "CDES", 70, true, true);
  cab_ = LabelledEdit(this, grid, 2, 0, "SC_CAB", "CAB", "CCAB", 5, false, true);
  agenzia_ = LabelledEdit(this, grid, 2, 2, "SC_AGENZIA", "Agenzia", "CAGENZIA", 70, true, true);
  cc_ = LabelledEdit(this, grid, 3, 0, "SC_CC", "C/C", "CCC", 18, false, true);
  auto* castLabel = new QLabel("Castelletto", this);
  castLabel->setObjectName("SC_CAST");
  cast_ = new ui::VANTISSLE(this);
  cast_->setObjectName("CCASTEL");
  cast_->SetFieldSpec({'N', 13, 2, "", false});
  castLabel->setBuddy(cast_);
  grid->addWidget(castLabel, 3, 2);
  grid->addWidget(cast_, 3, 3);
  pdc_ = LabelledEdit(this, grid, 3, 4, "FTPDC", "Piano dei Conti", "CMASTRO_CASH", 11, true, false);
  auto* pick = new QPushButton(this);
  pick->setObjectName("SELCONTO");
  ui::SetButtonImage(*pick, ui::DIRECTRY());
  // Otherwise Return in one of the card's boxes could press this button, as push buttons in a
  // dialog are auto-default.
  pick->setAutoDefault(false);
  connect(pick, &QPushButton::clicked, this, &BANCFORM::SELCONTO);
  grid->addWidget(pick, 3, 6);
  auto* notes = new QGroupBox("Note", this);
  notes->setObjectName("GBNOTE");
  note_ = new QPlainTextEdit(notes);
  note_->setTabChangesFocus(true);
  note_->setObjectName("CNOTE");
  connect(note_, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = note_->toPlainText();
    // setPlainText emits textChanged again, so this handler runs a second time; the text is then
    // exactly 100 characters long and the recursion stops.
    if (text.size() > banc_gui_internal::kNoteWidth) note_->setPlainText(text.left(banc_gui_internal::kNoteWidth));
  });
  (new QVBoxLayout(notes))->addWidget(note_);
  grid->addWidget(notes, 4, 0, 1, 7);
  for (QLineEdit* e : {abi_, cab_}) {
    // These two boxes act when they are left, see eventFilter. The pattern accepts zero to five
    // digits, so a box can also be emptied or left half typed.
    e->installEventFilter(this);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,5}"), e));
  }

  // Opening.
  LoadBankCard(card_, table_);
  Show();
  // For a bank already in the table its codes, name and branch are fixed. The BIC is closed only
  // if the record has one, so a missing one can still be added.
  if (mode != 0) {
    for (QLineEdit* e : {abi_, des_, cab_, agenzia_}) e->setEnabled(false);
    if (!rt::AllTrim(table_.BIC()).empty()) bic_->setEnabled(false);
    if (!card_.paese.empty()) SETIBAN();
  }
  if (!company) {
    castLabel->setEnabled(false);
    cast_->setEnabled(false);
  }
  // IBAN and account number belong to a relationship, so they are open only when one is being
  // created: modes 1 and 3.
  if (mode != 1 && mode != 3) {
    ibanLabel->setEnabled(false);
    for (QLineEdit* box : iban_) box->setEnabled(false);
    cc_->setEnabled(false);
  }
  // The ledger account is closed in two cases: a new or displayed bank that already shows one, or
  // no chart of accounts, whatever the mode.
  if (((mode == 0 || mode == 2) && !pdc_->text().isEmpty()) || !card_.chartAvailable) {
    for (QWidget* w : std::initializer_list<QWidget*>{pdc_, pick, findChild<QLabel*>("FTPDC")}) w->setEnabled(false);
  }
  // Without the chart of accounts there is nothing to choose the account from.
  if (!card_.chartAvailable) pick->setToolTip(QString::fromUtf8("non ancora disponibile"));
  // From here on eventFilter reacts to boxes being left; focus changes while the card was being
  // built are ignored.
  pronto_ = true;
}

QLineEdit* BANCFORM::Edit(const char* name) const { return findChild<QLineEdit*>(name); }

// Copies card_ into all the boxes and so overwrites anything typed since the last Gather.
void BANCFORM::Show() {
  using banc_gui_internal::Q;
  for (size_t k = 0; k < iban_.size(); ++k) iban_[k]->setText(Q(card_.ibanBoxes[k]));
  bic_->setText(Q(card_.bic));
  abi_->setText(Q(card_.abi));
  des_->setText(Q(card_.des));
  cab_->setText(Q(card_.cab));
  agenzia_->setText(Q(card_.agenzia));
  cc_->setText(Q(card_.cc));
  pdc_->setText(Q(card_.pdc));
  note_->setPlainText(Q(card_.note));
  cast_->SetValue(rt::Value(card_.cast));
}

// The reverse of Show: the card functions work on card_, not on the boxes, so this must run before
// any of them.
void BANCFORM::Gather() {
  for (size_t k = 0; k < iban_.size(); ++k) card_.ibanBoxes[k] = iban_[k]->text().toStdString();
  card_.bic = bic_->text().toStdString();
  card_.abi = abi_->text().toStdString();
  card_.des = des_->text().toStdString();
  card_.cab = cab_->text().toStdString();
  card_.agenzia = agenzia_->text().toStdString();
  card_.cc = cc_->text().toStdString();
  card_.pdc = pdc_->text().toStdString();
  card_.note = note_->toPlainText().toStdString();
  cast_->Update();
  const auto* cast = std::get_if<double>(&cast_->Value());
  // The box may hold a value that is not a number; the credit line is then taken as 0.
  card_.cast = cast != nullptr ? *cast : 0;
}

// Closes the boxes past the length of the country's IBAN. With a layout of 7 boxes the loop runs
// for indexes 7 and 8, which are CIBAN8 and CIBAN9.
void BANCFORM::SETIBAN() {
  const IbanLayout layout = IbanLayoutOf(card_.paese);
  for (int k = layout.boxes; k < 9; ++k) iban_[static_cast<size_t>(k)]->setEnabled(false);
}

// Moves the focus on as boxes fill up. The first box also gives the country, from its first two
// characters, and so the layout that the rest of the method uses.
void BANCFORM::IbanTyped(int k) {
  QLineEdit* box = iban_[static_cast<size_t>(k - 1)];
  if (k == 1) {
    card_.paese = box->text().left(2).toStdString();
    SETIBAN();
  }
  const IbanLayout layout = IbanLayoutOf(card_.paese);
  // An Italian IBAN has 27 characters, six full boxes and three more in the seventh, so its last
  // box is complete before it holds four. Only for IT and ES does a complete last box lead on to
  // the BIC.
  const bool lastFull = k == layout.boxes && box->text().size() == (layout.boxes == 9 ? 2 : layout.lastBoxChars) &&
                        (card_.paese == "IT" || card_.paese == "ES");
  // The test on k == 9 also protects the branch below, where iban_[9] would be past the end of the
  // array.
  if (lastFull || (box->text().size() == 4 && k == 9)) {
    bic_->setFocus();
  } else if (box->text().size() == 4) {
    // No + 1 is needed: k counts from 1 and the array from 0, so iban_[k] is already the next box.
    iban_[static_cast<size_t>(k)]->setFocus();
  }
}

// Does the work due when a box loses the focus: the IBAN check after the last box of the country's
// layout, in modes 1 and 3, and the ABI and CAB steps for a new bank. The event is still passed
// on, so the box handles its own loss of focus.
bool BANCFORM::eventFilter(QObject* watched, QEvent* event) {
  if (pronto_ && event->type() == QEvent::FocusOut) {
    const IbanLayout layout = IbanLayoutOf(card_.paese);
    if ((card_.mode == 1 || card_.mode == 3) && watched == iban_[static_cast<size_t>(layout.boxes - 1)]) {
      Gather();
      const bool backToFirst = TestIbanOnLeave(card_, table_);
      // The check works on card_ and may change the bank codes and the account, so these three go
      // back into their boxes, without the padding.
      abi_->setText(QString::fromStdString(rt::RTrim(card_.abi)));
      cab_->setText(QString::fromStdString(rt::RTrim(card_.cab)));
      cc_->setText(QString::fromStdString(rt::RTrim(card_.cc)));
      if (backToFirst) iban_[0]->setFocus();
    } else if (card_.mode == 0 && watched == abi_) {
      Gather();
      AbiLeft(card_, table_);
      des_->setText(QString::fromStdString(card_.des));
    } else if (card_.mode == 0 && watched == cab_) {
      Gather();
      CabLeft(card_, table_);
    }
  }
  return ui::DetailDialog::eventFilter(watched, event);
}

void BANCFORM::SELCONTO() {
  if (!Env().pickAccount) return;
  const std::string account = Env().pickAccount(parentWidget());
  // An empty answer means no account was picked, and the one already in the box stays.
  if (!account.empty()) pdc_->setText(QString::fromStdString(account));
}

// Does nothing unless the card is for a new bank and an ABI is given. It has to be called before
// the user types, because Show fills the boxes from card_ without a Gather first.
void BANCFORM::ProposeBranch(const std::string& abi, const std::string& cab) {
  if (card_.mode != 0 || abi.empty()) return;
  card_.abi = abi;
  card_.cab = cab;
  AbiLeft(card_, table_);
  Show();
  // What is left to type is the bank's name, or its branch.
  (des_->text().isEmpty() ? des_ : agenzia_)->setFocus(Qt::OtherFocusReason);
}

// Returns true only when the record was written. If the record was changed elsewhere, the boxes
// are filled again from card_ and the save counts as not done.
bool BANCFORM::Save() {
  Gather();
  if (const auto refusal = CheckBankCard(card_)) return Refuse(*refusal);
  const BankSave saved = SaveBankCard(card_, table_);
  if (saved == BankSave::kChangedElsewhere) Show();
  if (saved == BankSave::kWritten) savedRecNo_ = table_.RecNo();
  return saved == BankSave::kWritten;
}

BANC::BANC(bool picker, OkBank okBank, QWidget* parent)
    : ui::ListWindow("Tabella Banche", std::make_unique<BANKT>(), banc_gui_internal::Buttons(picker), parent),
      table_(static_cast<BANKT*>(Server())),
      picker_(picker),
      okBank_(std::move(okBank)),
      tabs_(new QTabBar(this)) {
  // DELCOLCC addresses these columns by position (2 name, 3 branch, 4 account), so a change of
  // order here must be made there too.
  Browser()->AddColumn(gui::DataColumn::Field("ABI", "Abi", 6));
  Browser()->AddColumn(gui::DataColumn::Field("CAB", "Cab", 7));
  Browser()->AddColumn(gui::DataColumn::Field("DES", "Istituto Bancario", 45));
  Browser()->AddColumn(gui::DataColumn::Field("AGENZIA", "Agenzia", 45));
  Browser()->AddColumn(gui::DataColumn::Field("CC", "C/C", 17));
  tabs_->setObjectName("TBBANK");
  auto* searchRow = new QHBoxLayout;
  AddSearchBox("CABI", 5, false, searchRow);
  AddSearchBox("CCAB", 5, false, searchRow);
  AddSearchBox("CDES", 50, true, searchRow);
  AddSearchBox("CAGENZIA", 0, true, searchRow);
  BelowBrowser()->addLayout(searchRow);
  AboveBrowser()->addWidget(tabs_);
  if (picker_) {
    tabs_->addTab("Tutte");
  } else {
    tabs_->addTab("Aziendali");
    tabs_->addTab("Tutte");
  }
  SetHelpTopic("Banche");
  if (picker_) {
    // Return or a double click on a bank chooses it (queued: the choice
    // closes the window the event is still running in).
    connect(Browser(), &gui::DataBrowser::cellDoubleClicked, this,
            [this](int, int) { QTimer::singleShot(0, this, [this] { RunOperation("ELISEL"); }); });
    Browser()->installEventFilter(this);
  }
  // Connected after the tabs are added, since adding the first one already emits currentChanged.
  // FILTRA is then called once by hand, when the search boxes and buttons it looks up by name
  // exist.
  connect(tabs_, &QTabBar::currentChanged, this, &BANC::FILTRA);
  FILTRA();
}

QLineEdit* BANC::SearchBox(const std::string& name) const {
  return findChild<QLineEdit*>(QString::fromStdString(name));
}

// The return value says whether the name is one of this window's own operations, not whether the
// operation succeeded.
bool BANC::RunOwnOperation(const std::string& name) {
  if (name == "METTILEVA") METTILEVA();
  if (name == "ELISEL") ELISEL();
  return name == "METTILEVA" || name == "ELISEL";
}

bool BANC::Allowed(const std::string& name) const {
  // New banks are entered and deleted among all the banks, not the firm's.
  if (!picker_ && (name == "NUOVO" || name == "ELISEL")) return !company_;
  return true;
}

void BANC::OnFunctionKey(int n) {
  // A new bank is entered among all the banks: F2 on the firm's banks, where
  // it has no button, says so instead of doing nothing.
  if (n == 2 && !picker_ && company_) {
    shell::IMSG("Le nuove banche si inseriscono nella pagina \"Tutte\" (Ctrl+Tab), col tasto F2.\r"
                "Da lì il pulsante \"Aggiungi alle banche Aziendali\" ne fa una banca aziendale.");
    return;
  }
  ui::ListWindow::OnFunctionKey(n);
}

// Shows or hides the account column and keeps the total width: 45 + 45 without it, 42 + 31 + 17
// with it, 90 characters either way.
void BANC::DELCOLCC(bool show) {
  Browser()->setColumnHidden(4, !show);
  Browser()->SetColumnWidthChars(2, show ? 42 : 45);
  Browser()->SetColumnWidthChars(3, show ? 31 : 45);
}

// Brings the window in line with the selected tab. company_ is set before the filter, the buttons
// and the columns, which all depend on it, and UpdateButtons comes last because Allowed reads it.
void BANC::FILTRA() {
  // While this is set OnSearch ignores the emptied boxes, which would otherwise start searches and
  // move the table.
  clearing_ = true;
  for (const char* name : {"CABI", "CCAB", "CDES", "CAGENZIA"}) SearchBox(name)->clear();
  clearing_ = false;
  // The picker's only tab is "Tutte", also at index 0, so the index alone would take it for the
  // firm's banks.
  company_ = !picker_ && tabs_->currentIndex() == 0;
  FilterBanks(*table_, company_);
  for (const char* name : {"CABI", "CCAB", "CDES", "CAGENZIA"}) SearchBox(name)->setEnabled(!company_);
  if (!picker_) {
    ui::SetButtonImage(*Button("METTILEVA"), ui::Bitmap(company_ ? "DEL" : "ADD"), QString());
    SetButtonTooltip("METTILEVA", company_ ? "Depenna dalle banche Aziendali" : "Aggiungi alle banche Aziendali");
  }
  DELCOLCC(company_);
  UpdateButtons();
}

// The text of the ABI box goes along with a search from any box, so SearchBanks can take it into
// account.
bool BANC::OnSearch(const std::string& name, const QString& text) {
  if (clearing_) return true;
  return SearchBanks(*table_, name, SearchBox("CABI")->text().toStdString(), text.toStdString());
}

bool BANC::eventFilter(QObject* watched, QEvent* event) {
  if (picker_ && watched == Browser() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      QTimer::singleShot(0, this, [this] { RunOperation("ELISEL"); });
      // The key is consumed here, so the list does not act on it as well.
      return true;
    }
  }
  return ui::ListWindow::eventFilter(watched, event);
}

void BANC::EDITFORM(int mode) {
  // Modes 1 to 3 start from the current record and need one; a new bank can be entered in an empty
  // list.
  if (mode != 0 && table_->Eof()) return;
  BANCFORM card(parentWidget() != nullptr ? parentWidget() : this, *table_, mode, company_);
  if (picker_ && mode == 0) card.ProposeBranch(proposedAbi_, proposedCab_);
  // A bank entered in the picker is the one the user was looking for: the
  // record the card wrote, wherever the list moved the table while the card
  // closed (it takes the focus back, and its first row with it).
  if (card.exec() == QDialog::Accepted && picker_ && mode == 0 && table_->GoTo(card.SavedRecNo())) ELISEL();
}

// Works in two directions: on the firm's tab it takes the bank off the firm's list, on the other
// tab it adds it or gives it one more relationship.
void BANC::METTILEVA() {
  if (table_->Eof()) return;
  if (company_) {
    RemoveCompanyBank(*table_);
    table_->GoBottom();
    FILTRA();
    table_->GoBottom();
    return;
  }
  // The record stays locked while its card is open.
  if (!data::LOCKR(*table_, 5)) {
    shell::WARNING(data::InUseMessage("La banca è utilizzata da un altro operatore !\rRiprovare più tardi.", *table_));
    return;
  }
  // "X" marks a bank that is already the firm's. It gets a further relationship (mode 1) if the
  // user agrees, while an unmarked one is made a company bank (mode 3).
  if (table_->BAZ() == "X") {
    if (shell::CONFERMA("La Banca selezionata è già compresa tra le banche aziendali !\rVuoi inserire un altro "
                        "rapporto con la medesima Banca ?")) {
      EDITFORM(1);
    }
  } else {
    EDITFORM(3);
  }
  // Reached whether the card was saved, abandoned or never opened after a no, so the lock taken
  // above is released on all these paths.
  data::UNLOCKR(*table_);
  tabs_->setCurrentIndex(0);
  FILTRA();
}

void BANC::ELISEL() {
  if (picker_) {
    if (table_->Eof()) return;
    // Called before the window closes, while the table is still on the chosen record. A picker
    // opened without a callback just closes.
    if (okBank_) okBank_(*table_);
    CloseWindow();
    return;
  }
  DeleteBank(*table_);
  SearchBox("CDES")->setFocus();
}

// A null area is accepted: the window then opens without a main window to be modal over.
void OpenBancheWindow(QMdiArea* area) { (new BANC)->ExecModal(area != nullptr ? area->window() : nullptr); }

}  // namespace tables
