#include "tables/aliiva.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <variant>

#include "data/progwin.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "shell/core/globals.h"
#include "shell/core/msgbox.h"
#include "tables/core/elabiva.h"
#include "tables/core/lookups.h"
#include "tables/tables_env.h"
#include "ui/upper_edit.h"

namespace tables {
namespace aliiva_gui_internal {

std::vector<ui::ListWindow::ButtonSpec> Buttons() {
  return {{"AIUTO", "Aiuto", "", true},      {"ELAB", "Elabora aliqote", "ESEGUI", true},
          {"STAMPA", "Stampa tabella"},      {"SALVA", "Salva"},
          {"ELIMINA", "Elimina voce"},       {"ABBANDONA", "Abbandona"}};
}

QLineEdit* Edit(QWidget* owner, const char* name, int maxLength, bool upper) {
  auto* edit = new QLineEdit(owner);
  edit->setObjectName(name);
  if (maxLength > 0) edit->setMaxLength(maxLength);
  if (upper) ui::MakeUpperCase(edit);
  return edit;
}

QLineEdit* ReadOnly(QWidget* owner, const char* name) {
  QLineEdit* edit = Edit(owner, name, 0, false);
  edit->setReadOnly(true);
  return edit;
}

QString Q(const std::string& s) { return QString::fromStdString(rt::RTrim(s)); }

}  // namespace aliiva_gui_internal

void AddVatColumns(gui::DataBrowser* browser) {
  browser->AddColumn(gui::DataColumn::Field("COD_IVA", "Codice", 7));
  browser->AddColumn(gui::DataColumn::Field("DESCRIZ", "Descrizione", 38));
  browser->AddColumn(gui::DataColumn::Field("ALIQUOTA", "Aliquota", 8));
  browser->AddColumn(gui::DataColumn::Field("DETRAIBILE", "Detraibile", 9).SetAlignment(Qt::AlignCenter));
  browser->AddColumn(gui::DataColumn::Computed(
      "CNATURA",
      [](const db::DbServer& record) {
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
  table_ = table.get();
  Use(std::move(table));
  Browser()->SetServer(table_);
  AddVatColumns(Browser());

  code_ = Edit(this, "CCOD_IVA", 4, true);
  description_ = Edit(this, "CDESCRIZ", 32, true);
  rate_ = Edit(this, "CALIQUOTA", 5, false);
  rate_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,5}"), rate_));
  rate_->setAlignment(Qt::AlignRight);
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

  // Opening.
  nature_->setEnabled(false);
  nature_->setCurrentIndex(-1);
  table_->GoTop();
  if (table_->Eof()) {
    SetButtonEnabled("ELIMINA", false);
    SetButtonEnabled("STAMPA", false);
  }
  table_->SetOrder("COD_IVA");
  table_->GoTop();
  deductible_->setText("S");
  if (TESTNATIVA() && shell::Glob().languageNumber == 1) shell::WARNING(kMissingNatureWarning);
}

void ALIIVA::RunOperation(const std::string& name) {
  if (!ButtonEnabled(name)) return;
  if (name == "SALVA") return SALVA();
  if (name == "ELAB") return ELAB();
  ui::ListWindow::RunOperation(name);
}

bool ALIIVA::eventFilter(QObject* watched, QEvent* event) {
  if (watched == rate_ && event->type() == QEvent::FocusOut) RateLeft();
  return ui::ListWindow::eventFilter(watched, event);
}

void ALIIVA::RateLeft() {
  if (rate_->text().trimmed().isEmpty()) return;
  if (rt::Val(rate_->text().toStdString()) > 0) {
    nature_->setCurrentIndex(-1);
    nature_->setEnabled(false);
  } else {
    nature_->setEnabled(true);
    nature_->setCurrentIndex(0);
  }
}

void ALIIVA::AIUTO() { ShowHelpTopic("Iva"); }

void ALIIVA::SALVA() {
  const VatEntry entry{code_->text().toStdString(), description_->text().toStdString(),
                       rate_->text().toStdString(), deductible_->text().toStdString(),
                       nature_->currentText().toStdString()};
  switch (SaveVatCode(*table_, entry)) {
    case VatSave::kNothing:
    case VatSave::kFailed:
      return;
    case VatSave::kCodeTaken:
      code_->setFocus();
      return;
    case VatSave::kDescriptionTaken:
      description_->setFocus();
      return;
    case VatSave::kBadRate:
      rate_->setFocus();
      return;
    case VatSave::kWritten:
      break;
  }
  for (QLineEdit* e : {code_, description_, rate_, deductible_}) e->clear();
  nature_->setCurrentIndex(-1);
  code_->setFocus();
}

void ALIIVA::ELIMINA() {
  DeleteVatCode(*table_);
  code_->setFocus();
}

void ALIIVA::ELAB() {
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
  if (table_.Eof()) return false;
  code_ = table_.COD_IVA();
  rate_ = table_.ALIQUOTA();
  deductible_ = table_.DETRAIBILE();
  return true;
}

ELABIVA::ELABIVA(QWidget* owner, const IVA& current)
    : ui::DetailDialog("Elaborazione regime I.v.a.", owner), oldCode_(current.COD_IVA()) {
  using aliiva_gui_internal::Q;
  using aliiva_gui_internal::ReadOnly;
  QPushButton* confirm = Button("SALVA");
  confirm->setObjectName("CONFERMA");
  confirm->setToolTip("Conferma sostituzione");

  auto* oldBox = new QGroupBox("Sostituzione del regima I.v.a.", this);
  auto* oldRow = new QHBoxLayout(oldBox);
  for (const auto& [name, value] :
       {std::pair{"CCOD_IVA", Q(current.COD_IVA())}, std::pair{"CDESCRIZ", Q(current.DESCRIZ())},
        std::pair{"CALIQUOTA", QString::fromStdString(rt::Str(current.ALIQUOTA(), 5, 2))},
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
    IVA all({}, true, true);
    for (all.GoTop(); !all.Eof(); all.Skip(1)) {
      choice_->addItem(Q(all.DESCRIZ()), QString::fromStdString(all.COD_IVA()));
    }
  }
  choice_->model()->sort(0);
  choice_->setCurrentIndex(-1);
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

void ELABIVA::Chosen(int index) {
  const std::string code = choice_->itemData(index).toString().toStdString();
  const IvaDetail detail = IVAC2ALIDET(code);
  newCode_->setText(QString::fromStdString(code));
  newRate_->setText(QString::fromStdString(rt::Str(detail.aliquota, 5, 2)));
  newDeductible_->setText(QString::fromStdString(detail.detraibile));
}

bool ELABIVA::Save() {
  const std::string newCode = newCode_->text().toStdString();
  const VatReplacement job{oldCode_, newCode, IVACOD2ALI(newCode), items_->isChecked(), registry_->isChecked()};
  data::PROGWIN progress;
  QProgressDialog view(this);
  view.setCancelButton(nullptr);
  view.setMinimumDuration(0);
  progress.SetView([&view](const data::PROGWIN& p) {
    view.setWindowTitle(QString::fromStdString(p.Caption()));
    view.setLabelText(QString::fromStdString(p.Message()));
    view.setRange(p.Minimum(), p.Maximum());
    view.setValue(p.Position());
    QCoreApplication::processEvents();
  });
  ReplaceVatCode(job, progress);
  return false;
}

void ELABIVA::Help() { ShowHelpTopic("Iva"); }

void OpenIvaWindow(QMdiArea* area) {
  (new ALIIVA)->ShowInArea(area);
}

}  // namespace tables
