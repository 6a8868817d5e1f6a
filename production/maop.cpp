/*
 * Lists the operators in a window and edits one of them in a modal dialog that works on the list's
 * own table object. The dialog turns the record into texts, keeps that picture in loaded_, and
 * hands it to SaveOperator with the typed texts and the record number taken at opening. The
 * outcome then decides whether the fields are refilled, a refusal is shown, or the table is placed
 * on the written record.
 */
#include "production/maop.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <utility>

#include "platform/rt/text.h"
#include "production/core/resources.h"
#include "production/qt_text.h"
#include "production/resource_fields.h"
#include "ui/form_look.h"

namespace production {

namespace {

// The operator's record as its editor shows it.
OperatorInput StoredOperator(const plant::MACCOP& t) {
  // The values are matched by position, so their order must follow OperatorInput. ORETOT is taken
  // as text, while OREST and COSTO are numbers formatted with two decimals.
  return {rt::RTrim(t.NOME()), rt::RTrim(t.QUALIF()), ui::ItalianNumber(t.OREST(), 2).toStdString(),
          ui::ItalianNumber(t.COSTO(), 2).toStdString(), rt::RTrim(t.ORETOT()), rt::RTrim(t.NOTE())};
}

}  // namespace


MAOPFORM::MAOPFORM(QWidget* owner, plant::MACCOP& table, char mode)
    : ui::DetailDialog("Dettaglio Operatore", owner), table_(table), mode_(mode) {
  SetHelpTopic(kResourceHelpTopic);
  nome_ = LabelledEdit(this, Form(), "SC_NOME", "Nome", "CNOME", 30, 0);
  qualif_ = LabelledEdit(this, Form(), "SC_SPEC", "Qualifica", "CQUALIF", 20, 1);
  orest_ = BoxedEdit(this, Form(), "GB_OREST", "Ore Standard", "COREST", 2, 1);
  costo_ = BoxedEdit(this, Form(), "GB_OREST1", "Costo orario", "CCOSTO", 2, 2);
  oretot_ = LabelledEdit(this, Form(), "SC_ORETOT", "Totale ore di lavoro", "CORETOT", 12, 3);
  oretot_->setReadOnly(true);
  auto* notes = new QGroupBox("Note", this);
  notes->setObjectName("GB_NOTE");
  note_ = new QPlainTextEdit(notes);
  note_->setObjectName("CNOTE");
  note_->setTabChangesFocus(true);
  auto* nl = new QVBoxLayout(notes);
  nl->addWidget(note_);
  Form()->addWidget(notes, 4, 0, 1, 3);
  // Leaving the standard hours proposes the hourly cost, over a cost the
  // program proposed, never over one the clerk typed.
  connect(orest_, &QLineEdit::editingFinished, this, [this] {
    if (rt::AllTrim(orest_->text().toStdString()).empty()) return;
    const auto hours = TypedNumber(orest_->text().toStdString());
    if (hours && TakesProposedCost(costo_->text().toStdString(), proposedCost_)) {
      // The proposal is kept as the exact text put in the box, because the next check receives the
      // box's text beside it.
      proposedCost_ = ui::ItalianNumber(ProposedCost(*hours), 2).toStdString();
      costo_->setText(Q(proposedCost_));
    }
  });
  // An 'M' request with no current record takes the other branch and becomes a new operator, so
  // Save() passes no loaded picture for it.
  if (mode_ == 'M' && !table_.Eof()) {
    recno_ = table_.RecNo();
    nome_->setEnabled(false);
    loaded_ = StoredOperator(table_);
    Show(loaded_);
  } else {
    mode_ = 'S';
    orest_->setText(ui::ItalianNumber(0, 2));
    costo_->setText(ui::ItalianNumber(0, 2));
  }
}

OperatorInput MAOPFORM::Typed() const {
  OperatorInput in;
  in.nome = nome_->text().toStdString();
  in.qualif = qualif_->text().toStdString();
  in.orest = orest_->text().toStdString();
  in.costo = costo_->text().toStdString();
  in.oretot = oretot_->text().toStdString();
  // Line breaks become spaces: a note typed as "uno" and "due" on two lines is handed on as "uno
  // due".
  in.note = note_->toPlainText().replace('\n', ' ').toStdString();
  return in;
}

void MAOPFORM::Show(const OperatorInput& in) {
  nome_->setText(Q(in.nome));
  qualif_->setText(Q(in.qualif));
  orest_->setText(Q(in.orest));
  costo_->setText(Q(in.costo));
  oretot_->setText(Q(in.oretot));
  note_->setPlainText(Q(in.note));
}

bool MAOPFORM::Save() {
  const OperatorInput in = Typed();
  const SaveOutcome out = SaveOperator(table_, mode_, recno_, in, mode_ == 'M' ? &loaded_ : nullptr);
  // Rebased() needs the old picture, so loaded_ takes the stored one after it; the next save then
  // compares with what the record holds now.
  if (out.changedElsewhere && table_.GoTo(recno_)) {
    const OperatorInput stored = StoredOperator(table_);
    Show(Rebased(in, loaded_, stored));
    loaded_ = stored;
  }
  if (out.refusal) return Refuse(*out.refusal);
  if (!out.written) return false;
  // For a new operator recno_ is still 0, so the position comes from the outcome.
  table_.GoTo(out.recno);
  return true;
}

MAOP::MAOP(std::unique_ptr<plant::MACCOP> table, QWidget* parent)
    : ui::ListWindow("Tabella Operatori", nullptr, StandardButtons(), parent) {
  if (!table) table = std::make_unique<plant::MACCOP>();
  table_ = table.get();
  Use(std::move(table));
  Browser()->SetServer(table_);
  Browser()->AddColumn(gui::DataColumn::Field("NOME", "Operatore", 50));
  SetHelpTopic(kResourceHelpTopic);
  table_->GoTop();
}

void MAOP::EDITFORM(char mode) {
  // Without this check the form would open as a new operator.
  if (mode == 'M' && table_->Eof()) return;
  MAOPFORM form(this, *table_, mode);
  form.exec();
  Browser()->Model()->Refresh();
}

void MAOP::ELIMINA() { DeleteResource(*table_, "Questo addetto sarà cancellato,\rconfermi?"); }

void OpenMaopWindow(QMdiArea* area) { (new MAOP)->ShowInArea(area); }

}  // namespace production
