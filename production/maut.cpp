/*
 * Shows the machines and tools of one table, a tab for each kind, and edits a record in a modal
 * dialog that shares the list's table. The editor keeps in loaded_ the picture it was filled from
 * and gives it to SaveMachine with the typed texts. From a stored record it can open a second
 * modal list, the revisions. When that list ends with a reset date, the date is written to the
 * record first, and then the editor's fields and its picture are brought into line.
 */
#include "production/maut.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <utility>

#include "platform/rt/text.h"
#include "production/qt_text.h"
#include "production/resource_fields.h"
#include "ui/date_typing.h"
#include "ui/form_look.h"
#include "ui/images.h"
#include "ui/upper_edit.h"

namespace production {

namespace {

// SALVA, RESET and RIMUOVI are the names RunOwnOperation() compares, so both places must change
// together. ABBANDONA is not among them and goes to the base class.
std::vector<ui::ListWindow::ButtonSpec> RevisionButtons() {
  std::vector<ui::ListWindow::ButtonSpec> b;
  b.push_back({"SALVA", "Salva"});
  b.push_back({"RESET", "Registra la revisione e azzera il contatore", "ADDCOMP", false, -1});
  b.push_back({"RIMUOVI", "Elimina la revisione selezionata", "DEL", false, 6, true});
  b.push_back({"ABBANDONA", "Abbandona"});
  return b;
}

// The record as the machine and tool editor shows it.
MachineInput StoredMachine(const plant::MACCUT& t) {
  // The numbers become two-decimal texts, as in the fields, while DATAMAN stays a date that Show()
  // turns into text. datamanValid is not set here.
  MachineInput in;
  in.descriz = rt::RTrim(t.DESCRIZ());
  in.tipo = rt::RTrim(t.TIPO());
  in.orest = ui::ItalianNumber(t.OREST(), 2).toStdString();
  in.costo = ui::ItalianNumber(t.COSTO(), 2).toStdString();
  in.oretot = ui::ItalianNumber(t.ORETOT(), 2).toStdString();
  in.oreum = ui::ItalianNumber(t.OREUM(), 2).toStdString();
  in.oreman = ui::ItalianNumber(t.OREMAN(), 2).toStdString();
  in.dataman = t.DATAMAN();
  in.note = rt::RTrim(t.NOTE());
  return in;
}

}  // namespace

// The title reads machine.name in the base initialiser, before the body moves machine into the
// log. The log and the browser get the same table pointer, so they share one cursor.
MACREV::MACREV(RevisionLog::Machine machine, QWidget* parent)
    : ui::ListWindow(Q("Revisioni: " + rt::RTrim(machine.name)), nullptr, RevisionButtons(), parent) {
  auto table = std::make_unique<plant::REVIS>();
  plant::REVIS* raw = table.get();
  Use(std::move(table));
  log_ = std::make_unique<RevisionLog>(std::move(machine), raw);
  Browser()->SetServer(raw);
  Browser()->AddColumn(gui::DataColumn::Field("DATA", "Data", 9));
  Browser()->AddColumn(gui::DataColumn::Field("REVISIONE", "Revisione", 46));
  auto* row = new QGridLayout;
  auto* dateLabel = new QLabel("Data", this);
  date_ = new QLineEdit(this);
  date_->setObjectName("CDATA");
  ui::MakeDateLine(date_);
  dateLabel->setBuddy(date_);
  auto* textLabel = new QLabel("Revisione", this);
  text_ = new QLineEdit(this);
  text_->setObjectName("CREVISIONE");
  text_->setMaxLength(40);
  textLabel->setBuddy(text_);
  row->addWidget(dateLabel, 0, 0);
  row->addWidget(date_, 0, 1);
  row->addWidget(textLabel, 1, 0);
  row->addWidget(text_, 1, 1);
  BelowBrowser()->addLayout(row);
  // The list opens at the end of the table's order, on the last revision there.
  raw->GoBottom();
  date_->setFocus();
}

bool MACREV::RunOwnOperation(const std::string& name) {
  if (name == "SALVA") SALVA();
  else if (name == "RESET") RESET();
  else if (name == "RIMUOVI") RIMUOVI();
  else return ui::ListWindow::RunOwnOperation(name);
  return true;
}

// Both buttons end here and differ in the log's method alone. A refusal, or an outcome that was
// not written, leaves the window open with the typed date and text still in place.
void MACREV::Store(bool reset) {
  const std::string date = date_->text().toStdString();
  const std::string text = text_->text().toStdString();
  const SaveOutcome out = reset ? log_->RESET(date, text) : log_->SALVA(date, text);
  if (out.refusal) {
    Refuse(*out.refusal);
    return;
  }
  if (out.written) CloseWindow();
}

void MACREV::SALVA() { Store(false); }
void MACREV::RESET() { Store(true); }

// The window stays open after a removal, so the browser's model is refreshed to show what the
// table now holds.
void MACREV::RIMUOVI() {
  log_->RIMUOVI();
  Browser()->Model()->Refresh();
}

// The letter 'M' has two senses here: as mode it edits the current record, as kind it is a
// machine. A new machine is therefore mode 'S' with kind 'M'.
MAUTFORM::MAUTFORM(QWidget* owner, plant::MACCUT& table, char mode, char kind)
    : ui::DetailDialog(kind == 'M' ? "Dettaglio macchina" : "Dettaglio utensile", owner),
      table_(table),
      mode_(mode),
      kind_(kind) {
  SetHelpTopic(kResourceHelpTopic);
  QPushButton* manuten = AddBarButton("MANUTEN", "MANUT", "Manutenzione");
  connect(manuten, &QPushButton::clicked, this, &MAUTFORM::MANUTEN);
  descriz_ = LabelledEdit(this, Form(), "SC_DESCRIZ", "Descrizione", "CDESCRIZ", 30, 0);
  ui::MakeUpperCase(descriz_);
  tipo_ = LabelledEdit(this, Form(), "SC_TIPO", "Tipo", "CTIPO", 20, 1);
  orest_ = BoxedEdit(this, Form(), "GB_OREST", "Ore Standard", "COREST", 2, 0);
  costo_ = BoxedEdit(this, Form(), "GB_OREST1", "Costo orario", "CCOSTO", 2, 1);
  oretot_ = BoxedEdit(this, Form(), "GB_TORE", "Totale Ore", "CORETOT", 2, 2);
  oretot_->setReadOnly(true);
  auto* man = new QGroupBox("MANUTENZIONE", this);
  man->setObjectName("GB_MAN");
  auto* manGrid = new QGridLayout(man);
  oreum_ = BoxedEdit(man, manGrid, "GB_OREMAN", "Ore Rimanenti", "COREUM", 0, 0);
  oreum_->setReadOnly(true);
  oreman_ = BoxedEdit(man, manGrid, "GB_OREINT", "Intervallo Ore", "COREMAN", 0, 1);
  dataman_ = BoxedEdit(man, manGrid, "GB_OREINT1", "Ultima Revisione", "CDATAMAN", 0, 2);
  ui::MakeDateLine(dataman_);
  Form()->addWidget(man, 3, 0, 1, 3);
  note_ = LabelledEdit(this, Form(), "SC_NOTE", "Note:", "CNOTE", 100, 4);
  // Leaving the standard hours proposes the hourly cost, over a cost the
  // program proposed, never over one the clerk typed; the proposal is of
  // the kind.
  connect(orest_, &QLineEdit::editingFinished, this, [this] {
    // editingFinished also comes when the focus merely leaves the box, so an empty box must
    // propose nothing.
    if (rt::AllTrim(orest_->text().toStdString()).empty()) return;
    const auto hours = TypedNumber(orest_->text().toStdString());
    if (hours && TakesProposedCost(costo_->text().toStdString(), proposedCost_)) {
      proposedCost_ = ui::ItalianNumber(ProposedCost(*hours, kind_), 2).toStdString();
      costo_->setText(Q(proposedCost_));
    }
  });
  // At end of file there is no record to edit: the dialog then turns to mode 'S', and recno_ stays
  // 0.
  if (mode_ == 'M' && !table_.Eof()) {
    recno_ = table_.RecNo();
    descriz_->setEnabled(false);
    loaded_ = StoredMachine(table_);
    Show(loaded_);
  } else {
    mode_ = 'S';
    for (QLineEdit* e : {orest_, costo_, oretot_, oreum_, oreman_}) e->setText(ui::ItalianNumber(0, 2));
    // The revision log belongs to a stored machine: a new one has none yet.
    manuten->setEnabled(false);
    manuten->setToolTip(manuten->toolTip() + QString::fromUtf8(" (dopo aver salvato)"));
  }
}

MachineInput MAUTFORM::Typed() const {
  MachineInput in;
  in.descriz = descriz_->text().toStdString();
  in.tipo = tipo_->text().toStdString();
  in.orest = orest_->text().toStdString();
  in.costo = costo_->text().toStdString();
  in.oretot = oretot_->text().toStdString();
  in.oreum = oreum_->text().toStdString();
  in.oreman = oreman_->text().toStdString();
  in.note = note_->text().toStdString();
  // A text that gives no date leaves dataman at its default, and datamanValid tells SaveMachine
  // the difference.
  const std::optional<rt::Date> date = ui::DateLineValue(dataman_->text());
  in.datamanValid = date.has_value();
  if (date) in.dataman = *date;
  return in;
}

void MAUTFORM::Show(const MachineInput& in) {
  descriz_->setText(Q(in.descriz));
  tipo_->setText(Q(in.tipo));
  orest_->setText(Q(in.orest));
  costo_->setText(Q(in.costo));
  oretot_->setText(Q(in.oretot));
  oreum_->setText(Q(in.oreum));
  oreman_->setText(Q(in.oreman));
  dataman_->setText(ui::DateLineText(in.dataman));
  note_->setText(Q(in.note));
}

bool MAUTFORM::Save() {
  const MachineInput in = Typed();
  const SaveOutcome out = SaveMachine(table_, mode_, kind_, recno_, in, mode_ == 'M' ? &loaded_ : nullptr);
  // The typed texts are carried over to the record as it now stands before any refusal is shown.
  // loaded_ is replaced last, since Rebased() still needs the old picture.
  if (out.changedElsewhere && table_.GoTo(recno_)) {
    const MachineInput stored = StoredMachine(table_);
    Show(Rebased(in, loaded_, stored));
    loaded_ = stored;
  }
  if (out.refusal) return Refuse(*out.refusal);
  if (!out.written) return false;
  table_.GoTo(out.recno);
  return true;
}

void MAUTFORM::MANUTEN() {
  // The button is disabled for a new record, but this method is public and checks for itself that
  // a stored record is being edited.
  if (mode_ != 'M' || recno_ == 0) return;
  auto* log = new MACREV(RevisionLog::Of(table_, recno_, kind_));
  log->ExecModal(this);  // the window is deleted later: its result is read now
  const std::optional<rt::Date> reset = log->ResetDate();
  // The record is written before the fields follow. With no reset date, or when the write fails,
  // the editor keeps what it showed.
  if (!reset || !ResetMaintenance(table_, recno_, *reset)) return;
  dataman_->setText(ui::DateLineText(*reset));
  oreum_->setText(ui::ItalianNumber(0, 2));
  // The picture must follow the reset too, or the editor's own change would look like one made
  // elsewhere at the next save. Taking the box's text keeps the two-decimal form that
  // StoredMachine() gives.
  loaded_.dataman = *reset;
  loaded_.oreum = oreum_->text().toStdString();
}

MAUT::MAUT(std::unique_ptr<plant::MACCUT> table, QWidget* parent)
    : ui::ListWindow("Tabella Macchine & Utensili", nullptr, StandardButtons(), parent), tabs_(new QTabBar(this)) {
  if (!table) table = std::make_unique<plant::MACCUT>();
  table_ = table.get();
  Use(std::move(table));
  tabs_->setObjectName("TCMAUT");
  tabs_->addTab("Macchine");
  tabs_->addTab("Utensili");
  AboveBrowser()->addWidget(tabs_);
  Browser()->SetServer(table_);
  Browser()->AddColumn(gui::DataColumn::Field("DESCRIZ", "Descrizione", 50));
  Browser()->AddColumn(gui::DataColumn::Field("OREST", "Ore St.", 8).SetAlignment(Qt::AlignRight | Qt::AlignVCenter));
  Browser()->AddColumn(
      gui::DataColumn::Field("COSTO", QString::fromUtf8("Costo €").toStdString(), 11).SetAlignment(Qt::AlignRight | Qt::AlignVCenter));
  SetHelpTopic(kResourceHelpTopic);
  connect(tabs_, &QTabBar::currentChanged, this, &MAUT::TABSELECT);
  // The first tab became current when it was added, before the signal was connected, so this call
  // sets the first scope.
  TABSELECT(0);
}

// Page 1 gives 'U', and the same key as top and bottom limits the list to the tools. Any other
// page, such as the -1 Qt sends when no tab is current, keeps the kind already chosen.
void MAUT::TABSELECT(int page) {
  if (page == 0) kind_ = 'M';
  if (page == 1) kind_ = 'U';
  const db::Value key(std::string(1, kind_));
  table_->OrderScope(db::DbServer::kTop, key);
  table_->OrderScope(db::DbServer::kBottom, key);
  // The cursor may still stand on a record of the other kind, outside the new scope, so it is
  // moved to the first record within it.
  table_->GoTop();
  Browser()->Model()->Refresh();
  UpdateButtons();
}

void MAUT::EDITFORM(char mode) {
  if (mode == 'M' && table_->Eof()) return;
  // A new record takes the kind of the open tab; the editor offers no field to change it.
  MAUTFORM form(this, *table_, mode, kind_);
  form.exec();
  Browser()->Model()->Refresh();
}

void MAUT::ELIMINA() {
  DeleteResource(*table_, kind_ == 'M' ? "Questa macchina sarà cancellata,\rconfermi ?"
                                       : "Questo utensile sarà cancellato,\rconfermi ?");
  Browser()->Model()->Refresh();
}

void OpenMautWindow(QMdiArea* area) { (new MAUT)->ShowInArea(area); }

}  // namespace production
