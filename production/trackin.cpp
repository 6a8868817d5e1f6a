/*
 * Shows the lot codes of one document line and passes each button on to TrackinLogic, which
 * decides what is allowed and does the work. After an operation NEWCAP brings the caption, the
 * rows, the buttons and the focus back in step with the logic. TrackinCommand is the way in from
 * the document form: it places the lines table on the form's current row before the window is
 * built on it.
 */
#include "production/trackin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <utility>

#include "documents/form/moviform.h"
#include "documents/rows/doc_actions.h"

namespace production {

namespace {

// The names are the link between button and code: Allowed() and RunOwnOperation() compare against
// these same texts.
std::vector<ui::ListWindow::ButtonSpec> Buttons() {
  std::vector<ui::ListWindow::ButtonSpec> b;
  b.push_back({"NUOVO", QString::fromUtf8("Assegna codice all'articolo"), "ADDFM"});
  b.push_back({"ELIMINA", QString::fromUtf8("Elimina codice"), "DEL", false, 0, true});
  b.push_back({"NEWALL", QString::fromUtf8("Assegna codice a tutti gli articoli"), "ADD", false, -1});
  b.push_back({"ABBANDONA", QString::fromUtf8("Abbandona")});
  return b;
}

}  // namespace

TRACKIN::TRACKIN(documents::GIORMAG& lines, std::string autoCode, bool mayEdit, QWidget* parent)
    : ui::ListWindow(QString(), nullptr, Buttons(), parent), code_(new QLineEdit(this)) {
  auto table = std::make_unique<plant::TCODE>();
  // The plain pointer is taken before the move, since the window owns the table afterwards while
  // the logic and the browser go on using it.
  plant::TCODE* raw = table.get();
  Use(std::move(table));
  logic_ = std::make_unique<TrackinLogic>(lines, std::move(autoCode), mayEdit, raw);
  Browser()->SetServer(raw);
  Browser()->AddColumn(gui::DataColumn::Field("TCODE", "Codice", 32));
  auto* label = new QLabel("Codice", this);
  label->setObjectName("SC_TCODE");
  label->setBuddy(code_);
  code_->setObjectName("CTCODE");
  code_->setMaxLength(20);
  code_->setEnabled(logic_->CodeEditable());
  auto* row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(code_, 1);
  AboveBrowser()->addLayout(row);
  // Return confirms the code typed, as F2 does.
  connect(code_, &QLineEdit::returnPressed, this, [this] { RunOperation("NUOVO"); });
  NEWCAP();
}

void TRACKIN::NEWCAP() {
  setWindowTitle(QString::fromStdString(logic_->Caption()));
  // The rows are read again before the buttons are judged, so both show the state after the
  // operation.
  Browser()->Model()->Refresh();
  UpdateButtons();
  if (code_->isEnabled()) code_->setFocus();
}

bool TRACKIN::Allowed(const std::string& name) const {
  // The constructor hands over the table before logic_ exists; a question asked in between is
  // answered with no.
  if (!logic_) return false;
  if (name == "NUOVO") return logic_->AddEnabled();
  if (name == "ELIMINA") return logic_->DeleteEnabled();
  if (name == "NEWALL") return logic_->NewAllEnabled();
  return ui::ListWindow::Allowed(name);
}

bool TRACKIN::RunOwnOperation(const std::string& name) {
  // NEWALL is this window's own operation; other names go on to the base class.
  if (name != "NEWALL") return ui::ListWindow::RunOwnOperation(name);
  NEWALL();
  return true;
}

void TRACKIN::NUOVO() {
  const std::string typed = code_->text().toStdString();
  const bool typedCode = !typed.empty() && typed.find_first_not_of(' ') != std::string::npos;
  // The field is emptied when a real code was accepted. A refused code stays there to be
  // corrected, and a field of blanks is left alone.
  if (logic_->NUOVO(typed) && typedCode) code_->clear();
  NEWCAP();
}

void TRACKIN::ELIMINA() {
  logic_->ELIMINA();
  code_->clear();
  NEWCAP();
}

void TRACKIN::NEWALL() {
  logic_->NEWALL(code_->text().toStdString());
  NEWCAP();
}

void TrackinCommand(documents::form::MOVIFORM& form) {
  const uint32_t recno = form.CurrentRow();
  if (recno == 0) return;
  auto& logic = form.Logic();
  documents::GIORMAG& lines = logic.Lines();
  // The logic gets the lines table itself, not a row number, so the table must already stand on
  // the right record.
  if (!lines.GoTo(recno) || lines.Eof()) return;
  const documents::form::FormState& st = logic.State();
  if (!documents::TcodeAllowed(st.CTIPODOC, lines.DPROT())) return;
  auto* window = new TRACKIN(lines, documents::AutoLotCode(st.ctl.CDATAPROT, st.CNUMPROT), st.LMODIFICABILE());
  window->ExecModal(&form);
}

}  // namespace production
