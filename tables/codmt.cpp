/*
 * One list window and one dialog serve two code tables, with captions, column title and help topic
 * picked by a subject mode, "M" or "T". The dialog never writes: its Save() checks the input and
 * keeps copies of the code and note. EDITFORM reads those copies after exec() returns and does the
 * writing through SaveCodeNote.
 */
#include "tables/codmt.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/rt/text.h"
#include "tables/core/codmt_logic.h"
#include "ui/upper_edit.h"

namespace tables {
namespace codmt_internal_gui {

// Shared by the dialog's field and the search box, so a code of full length can also be searched
// for.
constexpr int kCodeWidth = 25;
// Enforced by the textChanged handler, because QPlainTextEdit has no maximum length of its own.
constexpr int kNoteWidth = 150;

std::vector<ui::ListWindow::ButtonSpec> Buttons() {
  return {{"AIUTO", "Aiuto", "", true},
          {"STAMPA", "Stampa tabella", "", false, 0, true},
          {"NUOVO", "Nuovo inserimento"},
          {"MODIFICA", "Modifica", "", false, 0, true},
          {"ELIMINA", "Elimina voce", "", false, 0, true},
          {"ABBANDONA", "Abbandona"}};
}

}  // namespace codmt_internal_gui

// The two modes are independent although both use "M": in subjectMode it selects the set of texts,
// in editMode it means changing an existing record.
CODMTFORM::CODMTFORM(QWidget* owner, CodeNoteTable& table, const std::string& subjectMode,
                     const std::string& editMode, const QString& code, const QString& note)
    : ui::DetailDialog(QString::fromStdString(CodMtTextsOf(subjectMode).detailCaption), owner),
      table_(table),
      subjectMode_(subjectMode),
      editMode_(editMode),
      code_(new QLineEdit(this)),
      note_(new QPlainTextEdit(this)) {
  code_->setObjectName("CCOD_MT");
  code_->setMaxLength(codmt_internal_gui::kCodeWidth);
  ui::MakeUpperCase(code_);
  note_->setObjectName("CNOTE");
  // Otherwise Tab would insert a tab character into the note instead of moving on.
  note_->setTabChangesFocus(true);
  connect(note_, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = note_->toPlainText();
    // setPlainText fires textChanged again, but the second pass finds the text within the limit
    // and stops. A note of 151 characters is cut to 150 and the nested call changes nothing.
    if (text.size() > codmt_internal_gui::kNoteWidth) note_->setPlainText(text.left(codmt_internal_gui::kNoteWidth));
  });
  auto* codeLabel = new QLabel("Codice:", this);
  codeLabel->setObjectName("FTCOD_MT");
  codeLabel->setBuddy(code_);
  auto* label = new QLabel("Note:", this);
  label->setObjectName("FTNOTE");
  label->setBuddy(note_);
  Form()->addWidget(codeLabel, 0, 0);
  Form()->addWidget(code_, 0, 1);
  Form()->addWidget(label, 1, 0, Qt::AlignTop);
  Form()->addWidget(note_, 1, 1);
  SetHelpTopic(CodMtTextsOf(subjectMode).helpTopic);
  // The code is read-only when changing a record, so only the note can be edited. The handler
  // above is already connected, so a loaded note is held to the limit too.
  if (editMode == "M") {
    code_->setText(code);
    code_->setReadOnly(true);
    note_->setPlainText(note);
  }
}

bool CODMTFORM::Save() {
  if (const auto refusal = CheckCodeNote(table_, subjectMode_, editMode_, code_->text().toStdString())) {
    return Refuse(*refusal);
  }
  // Set only after the check has passed, so a refused or abandoned dialog leaves EDITFORM with
  // nothing to store.
  lok_ = true;
  scodmt_ = code_->text();
  snote_ = note_->toPlainText();
  return true;
}

CODMT::CODMT(std::unique_ptr<CodeNoteTable> table, const std::string& mode, QWidget* parent)
    : ui::ListWindow(QString::fromStdString(CodMtTextsOf(mode).caption), nullptr, codmt_internal_gui::Buttons(), parent),
      table_(table.get()),
      smt_(mode) {
  // table_ was taken from the unique_ptr in the initializer list, before this move empties it.
  Use(std::move(table));
  Browser()->SetServer(table_);
  Browser()->AddColumn(gui::DataColumn::Field("COD_MT", CodMtTextsOf(mode).column, 40));
  search_ = AddSearchBox("CCOD_MT", codmt_internal_gui::kCodeWidth, true);
  SetHelpTopic(CodMtTextsOf(mode).helpTopic);
  table_->GoTop();
}

void CODMT::EDITFORM(const std::string& editMode) {
  const bool change = editMode == "M";
  if (change && table_->Eof()) return;
  // The values are copied out of the current record before the dialog opens, without their
  // trailing blanks. A new entry starts with both empty.
  const QString code = change ? QString::fromStdString(rt::RTrim(table_->COD_MT())) : QString();
  const QString note = change ? QString::fromStdString(rt::RTrim(table_->NOTE())) : QString();
  CODMTFORM form(this, *table_, smt_, editMode, code, note);
  form.exec();
  if (!form.LOK()) return;
  SaveCodeNote(*table_, smt_, editMode, form.SCODMT().toStdString(), form.SNOTE().toStdString());
}

void CODMT::ELIMINA() {
  DeleteCodeNote(*table_, smt_);
  // Runs whatever the outcome of the deletion, so typing can go on in the search box.
  search_->setFocus();
}

bool CODMT::OnSearch(const std::string&, const QString& text) {
  const std::string typed = text.toStdString();
  // Blank text returns true without a Seek, leaving the current record where it is. Other text is
  // sought as typed, not trimmed.
  if (rt::AllTrim(typed).empty()) return true;
  return table_->Seek(db::Value(typed));
}

void OpenCodMerceolWindow(QMdiArea* area) {
  (new CODMT(std::make_unique<CODMERC>(), "M"))->ExecModal(area != nullptr ? area->window() : nullptr);
}

// The table class and the mode letter have to be chosen together, since the window takes its texts
// from the letter and not from the table.
void OpenCodTipoWindow(QMdiArea* area) {
  (new CODMT(std::make_unique<CODTIP>(), "T"))->ExecModal(area != nullptr ? area->window() : nullptr);
}

}  // namespace tables
