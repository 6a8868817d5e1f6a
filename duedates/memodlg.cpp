/*
 * Shows one due date in a dialog and passes what the clerk enters to an editor object, which holds
 * the values and does the saving. The editor's values fill the controls when the box opens and
 * again after a save refused because the record was reread; the controls are parsed back into
 * those values before a save or before the invoice items are opened. Payment direction and
 * recurrence skip that parsing: their buttons change the editor at once and only show its
 * captions. The line about earlier payments comes from the record on disk, not from the editor's
 * values.
 */
#include "duedates/memodlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <cctype>

#include "base/globals.h"
#include "duedates/core/categories.h"
#include "duedates/core/todo.h"
#include "duedates/memorico.h"
#include "duedates/qtext.h"
#include "duedates/scadvoci.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "registry/boxanagrafica.h"
#include "registry/lookups.h"
#include "ui/date_typing.h"
#include "ui/form_look.h"

namespace duedates {
namespace {


// An empty date becomes a null QDate and an invalid QDate an empty date, so "no date" survives the
// trip both ways.
QDate ToQDate(const rt::Date& d) { return d.IsEmpty() ? QDate() : QDate(d.Year(), d.Month(), d.Day()); }
rt::Date FromQDate(const QDate& d) { return d.isValid() ? rt::Date::FromYmd(d.year(), d.month(), d.day()) : rt::Date(); }

}  // namespace

// Keeps "left blank" apart from "typed wrong": blanks and slashes alone give an empty date, while
// other text that CTOD turns into an empty date gives nullopt. Callers must test the optional
// first, then the date in it.
std::optional<rt::Date> TypedDate(const std::string& text) {
  const std::string t = rt::AllTrim(text);
  if (t.empty() || t == "/  /" || std::all_of(t.begin(), t.end(), [](char c) { return c == ' ' || c == '/'; })) {
    return rt::Date();
  }
  const rt::Date d = rt::CTOD(t);
  if (d.IsEmpty()) return std::nullopt;
  return d;
}

// Blank text or a lone colon means no time and gives an empty string. Otherwise one or two digits
// must precede the colon and exactly two follow it: "8:05" becomes "08:05", while "8:5", ":30" and
// "24:00" give nullopt.
std::optional<std::string> TypedTime(const std::string& text) {
  const std::string t = rt::AllTrim(text);
  if (t.empty() || t == ":") return std::string();
  const size_t colon = t.find(':');
  if (colon == std::string::npos || colon == 0 || colon > 2 || t.size() - colon - 1 != 2) return std::nullopt;
  // Checked before the conversions below, since std::stoi throws on text without a leading number
  // and would quietly stop at a stray character. A second colon is refused here too.
  for (size_t i = 0; i < t.size(); ++i) {
    if (i != colon && !std::isdigit(static_cast<unsigned char>(t[i]))) return std::nullopt;
  }
  const int h = std::stoi(t.substr(0, colon));
  const int m = std::stoi(t.substr(colon + 1));
  if (h > 23 || m > 59) return std::nullopt;
  return rt::PadL(std::to_string(h), 2, "0") + ":" + rt::PadL(std::to_string(m), 2, "0");
}

// Blank text counts as zero, but a sign or separators without a digit give nullopt. A minus is
// accepted in first place only; whether a negative amount is allowed is left to the caller. The
// result is rounded to the cent.
std::optional<double> TypedAmount(const std::string& text) {
  const std::string t = rt::AllTrim(text);
  if (t.empty()) return 0.0;
  bool digit = false;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digit = true;
    } else if (c != '.' && c != ',' && !(c == '-' && i == 0)) {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  return rt::Round(rt::ValItalian(t), 2);
}

// Builds the controls, asking the editor as it goes which of them are enabled. ShowValues writes
// into nearly all of them, so it must run after the last one is created.
MEMODLG::MEMODLG(QWidget* owner, TODO& todo, char mode, const rt::Date& today, std::function<void()> onSettled)
    : ui::DetailDialog(QString(), owner),
      editor_(todo, mode, today, shell::Glob().settings.autoC, shell::Glob().workingYear),
      folder_(todo.Folder()),
      onSettled_(std::move(onSettled)) {
  setObjectName("MEMODLG");
  SetHelpTopic("Agenda Inserimento");
  QGridLayout* form = Form();

  auto* prevista = new QGroupBox("Prevista", this);
  auto* prevLayout = new QHBoxLayout(prevista);
  data_ = new QDateEdit(prevista);
  data_->setObjectName("CPDATA");
  data_->setCalendarPopup(true);
  data_->setDisplayFormat("dd/MM/yyyy");
  ui::AcceptTypedDates(data_);
  auto* oreLabel = new QLabel("Ore", prevista);
  ora_ = new QLineEdit(prevista);
  ora_->setObjectName("CPORA");
  ora_->setMaxLength(5);
  ora_->setPlaceholderText("hh:mm");
  oreLabel->setBuddy(ora_);
  prevLayout->addWidget(data_);
  prevLayout->addWidget(oreLabel);
  prevLayout->addWidget(ora_);
  form->addWidget(prevista, 0, 0);

  svolta_ = new QGroupBox(editor_.SettlementDateEnabled() ? "Svolta il giorno" : "", this);
  auto* svoltaLayout = new QHBoxLayout(svolta_);
  dataOk_ = new QLineEdit(svolta_);
  dataOk_->setObjectName("CDATAOK");
  ui::MakeDateLine(dataOk_);
  dataOk_->setEnabled(editor_.SettlementDateEnabled());
  svoltaLayout->addWidget(dataOk_);
  form->addWidget(svolta_, 0, 1);

  auto* memo = new QGroupBox("Memo", this);
  auto* memoLayout = new QHBoxLayout(memo);
  azione_ = new QLineEdit(memo);
  azione_->setObjectName("CAZIONE");
  azione_->setMaxLength(60);
  memoLayout->addWidget(azione_);
  form->addWidget(memo, 1, 0, 1, 2);

  auto* rif = new QGroupBox("Riferimenti contabili", this);
  auto* rifLayout = new QGridLayout(rif);
  cliFor_ = new QLabel("Cliente / Fornitore", rif);
  nome_ = new QComboBox(rif);
  nome_->setObjectName("CCBNOME");
  // The empty entry means "no subject". It is added before the sorted names so that it stays at
  // index 0, which ShowValues falls back on.
  nome_->addItem(QString());
  std::vector<std::string> names;
  for (const std::string& n : registry::BOXANAGRAFICA(registry::PickerMode::kAll, registry::PickerOption::kNoSites)) {
    names.push_back(rt::RTrim(n));
  }
  // A stored subject that is no longer listed (a site, a renamed subject)
  // is shown and kept as it is.
  if (const std::string& stored = editor_.Values().soggetto;
      !stored.empty() && std::find(names.begin(), names.end(), stored) == names.end()) {
    names.push_back(stored);
  }
  // Sorted after the stored subject is added, so that it takes its place among the others.
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) nome_->addItem(Q(n));
  cliFor_->setBuddy(nome_);
  auto* nLabel = new QLabel("n° fattura", rif);
  nFatt_ = new QLineEdit(rif);
  nFatt_->setObjectName("C_NFATT");
  nFatt_->setMaxLength(15);
  nLabel->setBuddy(nFatt_);
  auto* dLabel = new QLabel("data fattura", rif);
  dataFatt_ = new QLineEdit(rif);
  dataFatt_->setObjectName("C_DATAFATT");
  ui::MakeDateLine(dataFatt_);
  dLabel->setBuddy(dataFatt_);
  paga_ = new QPushButton(rif);
  paga_->setObjectName("PAGA");
  QFont bold = paga_->font();
  bold.setBold(true);
  paga_->setFont(bold);
  importo_ = new QLineEdit(rif);
  importo_->setObjectName("C_IMPORTO");
  importo_->setMaxLength(15);
  importo_->setAlignment(Qt::AlignRight);
  pnota_ = new QCheckBox("Contabilizza", rif);
  pnota_->setObjectName("CB_PNOTA");
  rifLayout->addWidget(cliFor_, 0, 0);
  rifLayout->addWidget(nome_, 0, 1, 1, 3);
  rifLayout->addWidget(nLabel, 1, 0);
  rifLayout->addWidget(nFatt_, 1, 1);
  rifLayout->addWidget(dLabel, 1, 2);
  rifLayout->addWidget(dataFatt_, 1, 3);
  asked_ = new QLabel(rif);
  asked_->setObjectName("FT_CHIEDE");
  rifLayout->addWidget(paga_, 2, 0);
  rifLayout->addWidget(importo_, 2, 1);
  rifLayout->addWidget(pnota_, 2, 2, 1, 2);
  rifLayout->addWidget(asked_, 3, 1, 1, 3);
  form->addWidget(rif, 2, 0, 1, 2);

  auto* catBox = new QGroupBox("Categoria", this);
  auto* catLayout = new QHBoxLayout(catBox);
  cat_ = new QComboBox(catBox);
  cat_->setObjectName("CCBCAT");
  cat_->setEditable(true);
  // A category typed by hand is kept as the text of the box without joining the list; ReadControls
  // reads that text, not the chosen entry.
  cat_->setInsertPolicy(QComboBox::NoInsert);
  for (const std::string& c : CategoryNames()) cat_->addItem(Q(c));
  cat_->lineEdit()->setMaxLength(20);
  catLayout->addWidget(cat_);
  form->addWidget(catBox, 3, 0);

  auto* ricBox = new QGroupBox("Ricorrenza", this);
  auto* ricLayout = new QHBoxLayout(ricBox);
  ricorr_ = new QPushButton(ricBox);
  ricorr_->setObjectName("RICORR");
  ricorr_->setFont(bold);
  ricLayout->addWidget(ricorr_);
  form->addWidget(ricBox, 3, 1);

  auto* noteBox = new QGroupBox("Note", this);
  auto* noteLayout = new QHBoxLayout(noteBox);
  note_ = new QPlainTextEdit(noteBox);
  note_->setObjectName("CM_NOTE");
  // Tab leaves the note for the next control instead of putting a tab character in the text.
  note_->setTabChangesFocus(true);
  noteLayout->addWidget(note_);
  form->addWidget(noteBox, 4, 0, 1, 2);

  QPushButton* voci = AddBarButton("VOCI", "GODOC", "Voci fattura");
  // Disabled fields are still read back by ReadControls, so they must hold the editor's values
  // before any save; ShowValues below fills them.
  const bool fixed = editor_.DocumentFieldsFixed();
  nome_->setEnabled(!fixed);
  nFatt_->setEnabled(!fixed);
  dataFatt_->setEnabled(!fixed);
  ShowValues();
  // A settlement writes the amount paid (and its day, proposed as today),
  // never the planned date: it opens on the amount, ready to be typed over.
  if (mode == 'K') {
    importo_->setFocus(Qt::OtherFocusReason);
    importo_->selectAll();
  }
  connect(paga_, &QPushButton::clicked, this, &MEMODLG::PAGA);
  connect(ricorr_, &QPushButton::clicked, this, &MEMODLG::RICORR);
  connect(voci, &QPushButton::clicked, this, &MEMODLG::VOCI);
  // The activated signal comes only from a choice made by the user, so filling the box in
  // ShowValues does not run LISTBOXSELECT.
  connect(nome_, &QComboBox::activated, this, &MEMODLG::LISTBOXSELECT);
  // Payments made while the box is open (here or on another workstation)
  // change what the instalment asks: read again when the clerk comes back.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    // Only focus entering from outside counts, so moving between the controls does not read the
    // disk each time. A null widget, as when the whole application had lost the focus, counts as
    // outside. With this dialog as its context, the connection ends when the dialog is destroyed.
    const auto inside = [this](const QWidget* w) { return w != nullptr && (w == this || isAncestorOf(w)); };
    if (inside(now) && !inside(old)) ShowAsked();
  });
}

MEMODLG::~MEMODLG() = default;

void MEMODLG::ShowValues() {
  const MemoValues& v = editor_.Values();
  setWindowTitle(Q(editor_.Caption()));
  data_->setDate(ToQDate(v.data));
  ora_->setText(Q(v.ora));
  dataOk_->setText(ui::DateLineText(v.dataOk));
  azione_->setText(Q(v.azione));
  // Read again, the subject may be one no longer listed.
  if (!v.soggetto.empty() && nome_->findText(Q(v.soggetto)) < 0) nome_->addItem(Q(v.soggetto));
  // findText gives -1 for a text not in the list; the maximum turns that into 0, the empty entry.
  nome_->setCurrentIndex(std::max(0, nome_->findText(Q(v.soggetto))));
  nFatt_->setText(Q(rt::AllTrim(v.ndoc)));
  dataFatt_->setText(ui::DateLineText(v.datadoc));
  // Zero is shown as a blank field, which TypedAmount reads back as zero.
  importo_->setText(Q(v.importo > 0 ? rt::FormatItalian(v.importo, 2, true) : std::string()));
  pnota_->setChecked(v.pnota);
  cat_->setEditText(Q(v.cat));
  ricorr_->setText(Q(editor_.RecurrenceCaption()));
  note_->setPlainText(Q(v.note));
  ShowDirection();
  ShowAsked();
}

// Clears the label first, so that each early return leaves it blank rather than showing an old
// figure. A new due date, or one without a record number, has nothing on disk to read.
void MEMODLG::ShowAsked() {
  asked_->clear();
  const uint32_t recno = editor_.RecNo();
  if (editor_.Mode() == 'N' || recno == 0) return;
  // Read from disk on a cursor of its own: the editor's stays as it is.
  TODO stored(folder_, true, true);
  // The record number is compared as well as the result of GoTo, so that the figures of another
  // record are never shown; a deleted one shows nothing.
  if (!stored.IsOpen() || !stored.GoTo(recno) || stored.RecNo() != recno || stored.Deleted()) return;
  // A receipt at the bank asks what it was presented for: what the
  // payments paid already for it is named beside it.
  const double paid = rt::Round(stored.IMPACC() + editor_.AlreadyPaid(), 2);
  // Nothing is shown once the due date is settled or when the sum paid is zero to the cent. For
  // example, 200 in IMPACC and 300 already paid are named together as 500.
  if (stored.OK() == kSettled || rt::IsZero(paid, 2)) return;
  asked_->setText(Q("Chiede € " + rt::FormatItalian(AskedAmount(stored), 2, true) + ": € " +
                    rt::FormatItalian(paid, 2, true) + " già pagati dai pagamenti della fattura"));
}

void MEMODLG::ShowDirection() {
  paga_->setText(Q(editor_.DirectionCaption()));
  paga_->setEnabled(editor_.DirectionEnabled());
}

// The direction lives in the editor, not in the button, so the caption must be read again after
// each change.
void MEMODLG::PAGA() {
  editor_.ToggleDirection();
  ShowDirection();
}

void MEMODLG::RICORR() {
  const MemoValues& v = editor_.Values();
  // The stored period is proposed only when tipo is "1"; otherwise the box opens with an empty
  // period. Leaving it without LOK changes nothing.
  MEMORICO dialog(this, v.tipo == "1" ? v.perio : std::string(), v.multi);
  dialog.exec();
  if (!dialog.LOK()) return;
  editor_.SetRecurrence(dialog.CPERIO(), dialog.NMULTI());
  ricorr_->setText(Q(editor_.RecurrenceCaption()));
}

// Only the label follows the chosen name. An empty name, or a kind other than "C" or "F", leaves
// the label as it was.
void MEMODLG::LISTBOXSELECT() {
  const std::string name = S(nome_->currentText());
  if (name.empty()) return;
  const std::string kind = registry::CLIFOR(name);
  if (kind == "C") cliFor_->setText("Cliente");
  if (kind == "F") cliFor_->setText("Fornitore");
}

// Parses the four typed fields before assigning anything: a refusal at any of them leaves the
// editor's values exactly as they were, never half updated.
bool MEMODLG::ReadControls() {
  MemoValues& v = editor_.Values();
  const std::optional<std::string> time = TypedTime(S(ora_->text()));
  if (!time) return Refuse(ora_, "Ora non valida: indicare ore e minuti (hh:mm).");
  const std::optional<rt::Date> dataOk = TypedDate(S(dataOk_->text()));
  if (!dataOk) return Refuse(dataOk_, "Data di evasione non valida (gg/mm/aa).");
  const std::optional<rt::Date> datadoc = TypedDate(S(dataFatt_->text()));
  if (!datadoc) return Refuse(dataFatt_, "Data fattura non valida (gg/mm/aa).");
  const std::optional<double> amount = TypedAmount(S(importo_->text()));
  // The limits apply to the amount already rounded: 999999999.99 passes, 1000000000 does not, nor
  // does 999999999.996, which rounds up to it. Negative amounts, which TypedAmount lets through,
  // stop here.
  if (!amount || *amount < 0 || *amount >= 1e9) return Refuse(importo_, "Importo non valido.");
  v.data = FromQDate(data_->date());
  v.ora = *time;
  v.dataOk = *dataOk;
  v.azione = S(azione_->text());
  v.soggetto = S(nome_->currentText());
  v.ndoc = S(nFatt_->text());
  v.datadoc = *datadoc;
  v.importo = *amount;
  v.pnota = pnota_->isChecked();
  v.cat = rt::AllTrim(S(cat_->currentText()));
  v.note = S(note_->toPlainText());
  return true;
}

// The result tells whether the box may close. Mode 'V' closes without reading or writing anything.
// In the others the controls must be read first, because the editor saves its own values, not what
// is on screen.
bool MEMODLG::Save() {
  if (editor_.Mode() == 'V') return true;
  if (!ReadControls()) return false;
  const bool closes = editor_.Save(onSettled_);
  // Refused because the due date changed elsewhere: shown as it now stands,
  // with what the clerk changed.
  if (!closes && editor_.Reread()) ShowValues();
  return closes;
}

// Outside mode 'V' the controls are read first, so that the items open for the subject on screen
// and an invalid field stops the opening. No reference from OpenItems means there is nothing to
// open.
void MEMODLG::VOCI() {
  if (editor_.Mode() != 'V' && !ReadControls()) return;
  const std::optional<std::string> reference = editor_.OpenItems();
  if (!reference) return;
  setWindowTitle(Q(editor_.Caption()));
  SCADVOCI items(this, *reference, editor_.Values().soggetto);
  items.exec();
  // Hands the outcome of the items box to the editor, which may change the amount and the
  // direction. Only these two are shown again; the other controls keep what the clerk typed.
  editor_.ItemsClosed(items.LNOVOCI(), items.NIMPOVOCI());
  const double amount = editor_.Values().importo;
  importo_->setText(Q(amount > 0 ? rt::FormatItalian(amount, 2, true) : std::string()));
  ShowDirection();
}

}  // namespace duedates
