/*
 * Maintains the table of VAT codes, offers it as a picker, and replaces one code by another across
 * the archives. ALIIVA shows the records in a browser over an entry row that adds codes; a double
 * click on a code with a generic nature loads it into that row, and subNatureRecno_ then makes
 * SALVA change only its nature. FINDIVA keeps the fields of the chosen record for its caller.
 * ELABIVA collects the old code, the new one and the archives to change, then hands them to
 * ReplaceVatCode.
 */
#include "tables/aliiva.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <variant>

#include "base/globals.h"
#include "base/msgbox.h"
#include "data/progwin.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "tables/core/elabiva.h"
#include "tables/core/lookups.h"
#include "ui/form_look.h"
#include "ui/upper_edit.h"
#include "ui/vantissle.h"

namespace tables {
namespace aliiva_gui_internal {

std::vector<ui::ListWindow::ButtonSpec> Buttons() {
  return {{"AIUTO", "Aiuto", "", true},
          {"ELAB", "Elabora aliqote", "ESEGUI", true, -1, true},
          {"STAMPA", "Stampa tabella", "", false, 0, true},
          {"SALVA", "Salva"},
          {"ELIMINA", "Elimina voce", "", false, 0, true},
          {"ABBANDONA", "Abbandona"}};
}

QLineEdit* Edit(QWidget* owner, const char* name, int maxLength, bool upper) {
  auto* edit = new QLineEdit(owner);
  edit->setObjectName(name);
  // A length of 0 keeps the limit QLineEdit has by itself.
  if (maxLength > 0) edit->setMaxLength(maxLength);
  if (upper) ui::MakeUpperCase(edit);
  return edit;
}

QLineEdit* ReadOnly(QWidget* owner, const char* name) {
  QLineEdit* edit = Edit(owner, name, 0, false);
  edit->setReadOnly(true);
  return edit;
}

// Drops the trailing blanks of a stored field, which would otherwise end up in the edits as typed
// text.
QString Q(const std::string& s) { return QString::fromStdString(rt::RTrim(s)); }

}  // namespace aliiva_gui_internal

// Shared by ALIIVA and FINDIVA, so both lists show the same columns. The last one is no stored
// field: it is worked out for each record from NAT.
void AddVatColumns(gui::DataBrowser* browser) {
  browser->AddColumn(gui::DataColumn::Field("COD_IVA", "Codice", 7));
  browser->AddColumn(gui::DataColumn::Field("DESCRIZ", "Descrizione", 38));
  browser->AddColumn(gui::DataColumn::Field("ALIQUOTA", "Aliquota", 8));
  browser->AddColumn(gui::DataColumn::Field("DETRAIBILE", "Detraibile", 9).SetAlignment(Qt::AlignCenter));
  browser->AddColumn(gui::DataColumn::Computed(
      "CNATURA",
      [](const db::DbServer& record) {
        // FieldGet returns a variant; a value that holds no string is looked up as an empty
        // nature.
        const db::Value nat = record.FieldGet("NAT");
        const auto* text = std::get_if<std::string>(&nat);
        return db::Value(NATURIVA(text != nullptr ? *text : std::string(), NATIVA()));
      },
      "Natura", 72));
}

ALIIVA::ALIIVA(std::unique_ptr<IVA> table, QWidget* parent)
    : ui::ListWindow("Tabella aliquote I.V.A", nullptr, aliiva_gui_internal::Buttons(), parent) {
  using aliiva_gui_internal::Edit;
  if (!table) table = std::make_unique<IVA>();
  // The plain pointer is taken before the move, because the unique_ptr is empty once Use has been
  // given it.
  table_ = table.get();
  Use(std::move(table));
  Browser()->SetServer(table_);
  AddVatColumns(Browser());

  code_ = Edit(this, "CCOD_IVA", 4, true);
  description_ = Edit(this, "CDESCRIZ", 32, true);
  // The field's own shape: two integer digits and two decimals, "," or "."
  // moving to the decimals; blank until a rate is typed.
  rate_ = new ui::VANTISSLE(this);
  rate_->setObjectName("CALIQUOTA");
  rate_->SetFieldSpec({'N', 5, 2, "", true});
  rate_->SetValue(rt::Value());
  rate_->setAlignment(Qt::AlignRight);
  // Leaving the rate field reaches RateLeft through this filter, which switches the nature list on
  // or off.
  rate_->installEventFilter(this);
  deductible_ = Edit(this, "CDETRAIBILE", 0, true);
  deductible_->setAlignment(Qt::AlignRight);
  nature_ = new QComboBox(this);
  nature_->setObjectName("CBNATIVA");
  for (const std::string& line : NATIVA()) nature_->addItem(QString::fromStdString(line));
  auto* row = new QHBoxLayout;
  row->addWidget(code_, 1);
  row->addWidget(description_, 5);
  row->addWidget(rate_, 1);
  row->addWidget(deductible_, 1);
  row->addWidget(nature_, 6);
  BelowBrowser()->addLayout(row);
  // Enter in the entry row adds the code.
  for (QLineEdit* e : {code_, description_, static_cast<QLineEdit*>(rate_), deductible_}) {
    connect(e, &QLineEdit::returnPressed, this, [this] { RunOperation("SALVA"); });
  }
  SetHelpTopic("Iva");
  connect(Browser(), &gui::DataBrowser::cellDoubleClicked, this, [this](int row, int) { CodeChosen(row); });

  // Opening.
  nature_->setEnabled(false);
  nature_->setCurrentIndex(-1);
  table_->SetOrder("COD_IVA");
  table_->GoTop();
  deductible_->setText("S");
  code_->setFocus();
  if (shell::Glob().languageNumber == 1) {
    if (const std::string warning = NatureWarning(TESTNATIVA(), GenericNatureCodes()); !warning.empty())
      shell::WARNING(warning);
  }
}

void ALIIVA::CodeChosen(int row) {
  const uint32_t recno = Browser()->Model()->RecNoAt(row);
  // Goes on only for an existing record with a generic nature; a double click on another code
  // leaves the entry row as it is. The GoTo has to come before NAT() is read, since that reads the
  // current record.
  if (recno == 0 || !table_->GoTo(recno) || !GenericNature(table_->NAT())) return;
  using aliiva_gui_internal::Q;
  // From here on SALVA treats the row as a change to this record, as long as the code in the row
  // stays the same.
  subNatureRecno_ = recno;
  code_->setText(Q(table_->COD_IVA()));
  description_->setText(Q(table_->DESCRIZ()));
  rate_->SetValue(rt::Value(0.0));
  deductible_->setText(Q(table_->DETRAIBILE()));
  nature_->setEnabled(true);
  // Nothing is preselected, so the operator has to pick the sub-nature.
  nature_->setCurrentIndex(-1);
  nature_->setFocus();
  shell::WARNING("Il codice I.V.A. " + rt::AllTrim(table_->COD_IVA()) + " ha la natura generica " +
                 rt::AllTrim(table_->NAT()) + ", che lo 'SDI' non accetta più.\rScegliere la sotto-natura nella "
                 "lista 'Natura' e salvare.");
}

void ALIIVA::ClearEntryRow() {
  // Ends a pending sub-nature change, so that the next code typed is saved as an ordinary entry.
  subNatureRecno_ = 0;
  for (QLineEdit* e : {code_, description_, deductible_}) e->clear();
  rate_->SetValue(rt::Value());
  nature_->setCurrentIndex(-1);
  code_->setFocus();
}

bool ALIIVA::RunOwnOperation(const std::string& name) {
  if (name == "SALVA") SALVA();
  if (name == "ELAB") ELAB();
  // True tells the caller that the name was handled here; other names give false.
  return name == "SALVA" || name == "ELAB";
}

bool ALIIVA::eventFilter(QObject* watched, QEvent* event) {
  if (watched == rate_ && event->type() == QEvent::FocusOut) RateLeft();
  return ui::ListWindow::eventFilter(watched, event);
}

// Keeps the nature list in step with the rate. A rate of 22 clears and disables it, a rate of 0
// enables it with the first line selected, and a blank field leaves it alone.
void ALIIVA::RateLeft() {
  // The filter runs before the edit's own focus-out: take the text now.
  rate_->Update();
  const auto* rate = std::get_if<double>(&rate_->Value());
  if (rate == nullptr) return;
  if (*rate > 0) {
    nature_->setCurrentIndex(-1);
    nature_->setEnabled(false);
  } else {
    nature_->setEnabled(true);
    nature_->setCurrentIndex(0);
  }
}

// Takes the sub-nature path only if a record was remembered, can still be reached and still has
// the code shown in the row. Typing another code over it leads to the ordinary path below.
void ALIIVA::SALVA() {
  // The entry row holds a code whose generic nature is being made specific.
  if (subNatureRecno_ != 0 && table_->GoTo(subNatureRecno_) &&
      rt::AllTrim(table_->COD_IVA()) == rt::AllTrim(code_->text().toStdString())) {
    // Only the nature is passed on: changes typed into the description, rate or deductible fields
    // play no part in this save.
    if (SetSubNature(*table_, nature_->currentText().toStdString())) {
      Browser()->Refresh();
      ClearEntryRow();
    } else {
      // The remembered record is kept, so choosing another nature and saving again takes the same
      // path.
      nature_->setFocus();
    }
    return;
  }
  subNatureRecno_ = 0;
  // Enter saves without the field losing the focus, so the typed text has to be taken into the
  // value here too.
  rate_->Update();
  const auto* rate = std::get_if<double>(&rate_->Value());
  // A blank rate goes on as empty text and a typed zero as 0.00, so the check can tell them apart.
  const VatEntry entry{code_->text().toStdString(), description_->text().toStdString(),
                       rate != nullptr ? rt::FormatFixed(*rate, 2) : std::string(), deductible_->text().toStdString(),
                       nature_->currentText().toStdString()};
  if (const auto refusal = CheckVatEntry(*table_, entry)) {
    Refuse(*refusal);
    return;
  }
  // With another result than kWritten the row keeps its contents, so nothing has to be typed
  // again.
  if (SaveVatCode(*table_, entry) != VatSave::kWritten) return;
  ClearEntryRow();
}

void ALIIVA::ELIMINA() {
  DeleteVatCode(*table_);
  code_->setFocus();
}

void ALIIVA::ELAB() {
  // At the end of the table there is no current record whose code could be replaced.
  if (table_->Eof()) return;
  ELABIVA dialog(this, *table_);
  dialog.exec();
}

FINDIVA::FINDIVA(QWidget* owner)
    : ui::DetailDialog("Selezione Articolo Iva", owner), table_({}, true, true), browser_(new gui::DataBrowser(this)) {
  Button("ABBANDONA")->hide();
  Button("AIUTO")->hide();
  browser_->setObjectName("BROWSER");
  browser_->SetServer(&table_);
  browser_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  browser_->setSelectionBehavior(QAbstractItemView::SelectRows);
  AddVatColumns(browser_);
  Form()->addWidget(browser_, 0, 0);
}

bool FINDIVA::Save() {
  // On an empty table there is nothing to copy, and the three fields keep their earlier values.
  if (table_.Eof()) return false;
  code_ = table_.COD_IVA();
  rate_ = table_.ALIQUOTA();
  deductible_ = table_.DETRAIBILE();
  return true;
}

ELABIVA::ELABIVA(QWidget* owner, const IVA& current)
    : ui::DetailDialog("Elaborazione regime I.v.a.", owner), oldCode_(current.COD_IVA()) {
  using aliiva_gui_internal::Q;
  SetHelpTopic("Iva");
  using aliiva_gui_internal::ReadOnly;
  QPushButton* confirm = Button("SALVA");
  confirm->setObjectName("CONFERMA");
  confirm->setToolTip("F5 - Conferma sostituzione");
  // The replacement changes every item and subject at once: Enter alone
  // does not start it.
  confirm->setDefault(false);

  auto* oldBox = new QGroupBox("Sostituzione del regima I.v.a.", this);
  auto* oldRow = new QHBoxLayout(oldBox);
  // Shows the current record read-only. The deductible mark is N only if the field is exactly N; a
  // blank one shows as S.
  for (const auto& [name, value] :
       {std::pair{"CCOD_IVA", Q(current.COD_IVA())}, std::pair{"CDESCRIZ", Q(current.DESCRIZ())},
        std::pair{"CALIQUOTA", ui::ItalianNumber(current.ALIQUOTA(), 2)},
        std::pair{"CDETRAIBILE", QString(current.DETRAIBILE() == "N" ? "N" : "S")}}) {
    QLineEdit* edit = ReadOnly(oldBox, name);
    edit->setText(value);
    oldRow->addWidget(edit);
  }
  auto* newBox = new QGroupBox("Con", this);
  auto* newRow = new QHBoxLayout(newBox);
  newCode_ = ReadOnly(newBox, "CCOD_IVAN");
  choice_ = new QComboBox(newBox);
  choice_->setObjectName("CBDES");
  newRate_ = ReadOnly(newBox, "CALIQUOTAN");
  newDeductible_ = ReadOnly(newBox, "CDETRAIBILEM");
  newRow->addWidget(newCode_);
  newRow->addWidget(choice_, 1);
  newRow->addWidget(newRate_);
  newRow->addWidget(newDeductible_);
  {
    // A separate IVA walks the table, so the caller's one stays on the record being replaced; the
    // block closes it once the list is full.
    IVA all({}, true, true);
    for (all.GoTop(); !all.Eof(); all.Skip(1)) {
      // The code travels as item data, so sorting by description keeps each pair together.
      choice_->addItem(Q(all.DESCRIZ()), QString::fromStdString(all.COD_IVA()));
    }
  }
  choice_->model()->sort(0);
  // The first item added to a combo box becomes current by itself; -1 undoes that until the
  // operator chooses.
  choice_->setCurrentIndex(-1);
  // The activated signal comes only from the operator's choice, not from the setCurrentIndex
  // above.
  connect(choice_, &QComboBox::activated, this, &ELABIVA::Chosen);

  auto* tablesBox = new QGroupBox("Negli archivi", this);
  auto* tablesRow = new QHBoxLayout(tablesBox);
  items_ = new QCheckBox("Articoli", tablesBox);
  items_->setObjectName("CBART");
  registry_ = new QCheckBox("Anagrafica", tablesBox);
  registry_->setObjectName("CBCLI");
  items_->setChecked(true);
  registry_->setChecked(true);
  tablesRow->addWidget(items_);
  tablesRow->addWidget(registry_);

  Form()->addWidget(oldBox, 0, 0);
  Form()->addWidget(newBox, 1, 0);
  Form()->addWidget(tablesBox, 2, 0);
}

// Fills the read-only fields from the chosen code; Save later takes the new code from newCode_,
// not from the list.
void ELABIVA::Chosen(int index) {
  const std::string code = choice_->itemData(index).toString().toStdString();
  const IvaDetail detail = IVAC2ALIDET(code);
  newCode_->setText(QString::fromStdString(code));
  newRate_->setText(ui::ItalianNumber(detail.aliquota, 2));
  newDeductible_->setText(QString::fromStdString(detail.detraibile));
}

bool ELABIVA::Save() {
  const std::string newCode = newCode_->text().toStdString();
  // The new rate is looked up again from the code instead of being parsed back from the formatted
  // text on screen.
  const VatReplacement job{oldCode_, newCode, IVACOD2ALI(newCode), items_->isChecked(), registry_->isChecked()};
  // The program's progress window, as every batch job shows it.
  data::PROGWIN progress;
  progress.Show();
  ReplaceVatCode(job, progress);
  return false;
}

void OpenIvaWindow(QMdiArea* area) {
  (new ALIIVA)->ShowInArea(area);
}

}  // namespace tables
