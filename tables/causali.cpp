/*
 * Shows the movement reasons in a list window and edits one reason in a modal dialog. The list
 * window hands its table to the dialog by reference, so both work on the same current record. The
 * dialog turns a stored code into three radio button choices and back: button ids double as enum
 * values, with -1 for a group with nothing pressed. Saving checks the description first and then
 * passes the choice to SaveReason, whose result decides whether the save counts as done. The list
 * is refreshed after the dialog returns, however it ended.
 */
#include "tables/causali.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>

#include "platform/rt/text.h"
#include "ui/upper_edit.h"

namespace tables {
namespace causali_gui_internal {

// Longest description the dialog's field accepts, in characters.
constexpr int kDescrizWidth = 30;

// A group box of radio buttons, each with its object name and its id.
QButtonGroup* RadioGroup(QWidget* owner, QGridLayout* form, int column, const char* name, const char* title,
                         std::initializer_list<std::pair<const char*, const char*>> buttons) {
  // The box is the parent of the layout, the group and the radio buttons, so they are all
  // destroyed with it and the returned pointer is valid only while the box lives.
  auto* box = new QGroupBox(title, owner);
  box->setObjectName(name);
  auto* layout = new QVBoxLayout(box);
  auto* group = new QButtonGroup(box);
  int id = 0;
  for (const auto& [objectName, text] : buttons) {
    auto* radio = new QRadioButton(text, box);
    radio->setObjectName(objectName);
    layout->addWidget(radio);
    // Ids count up from 0 in list order and Choice() casts them straight to enum values, so
    // reordering or inserting a button changes what is stored. In the stock group "RB_SCARICO" is
    // third and gets id 2.
    group->addButton(radio, id++);
  }
  form->addWidget(box, 1, column);
  return group;
}

// Checks the button with this id, or clears the whole group when the id is negative. A
// non-negative id must belong to a button of the group, because the result of button() is used
// directly.
void Press(QButtonGroup* group, int id) {
  if (id >= 0) {
    group->button(id)->setChecked(true);
    return;
  }
  // A stored letter outside the choices presses nothing.
  group->setExclusive(false);
  // An exclusive group does not let its checked button be unchecked, hence the loop runs with
  // exclusivity off. It is switched on again so that the next click leaves a single choice.
  for (QAbstractButton* b : group->buttons()) b->setChecked(false);
  group->setExclusive(true);
}

}  // namespace causali_gui_internal

CAUSALIFORM::CAUSALIFORM(QWidget* owner, CAUSALTR& table, int mode)
    : ui::DetailDialog("Dettaglio Causale", owner), table_(table), mode_(mode), description_(new QLineEdit(this)) {
  using causali_gui_internal::RadioGroup;
  SetHelpTopic("Causali Movimenti");
  auto* label = new QLabel("Descrizione", this);
  label->setObjectName("SC_DESCRIZ");
  label->setBuddy(description_);
  description_->setObjectName("CDESCRIZ");
  description_->setMaxLength(causali_gui_internal::kDescrizWidth);
  QFont bold = description_->font();
  bold.setBold(true);
  description_->setFont(bold);
  ui::MakeUpperCase(description_);
  auto* row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(description_, 1);
  Form()->addLayout(row, 0, 0, 1, 3);
  doc_ = RadioGroup(this, Form(), 0, "RBG1", "Documento di Trasporto",
                    {{"RB_NODOC", "Nessuno"}, {"RB_EMESSO", "Emesso"}, {"RB_RICEVUTO", "Ricevuto"}});
  party_ = RadioGroup(this, Form(), 1, "RBG2", "Provenienza / Destinazione",
                      {{"RB_NOSOGG", "Nessuna"},
                       {"RB_FORNITORE", "Fornitore"},
                       {"RB_CLIENTE", "Cliente"},
                       {"RB_INTERNO", "Interno"},
                       {"RB_COMM", "Commessa"}});
  stock_ = RadioGroup(this, Form(), 2, "RBG3", "Giacenza Magazzino",
                      {{"RB_INVARIATA", "Invariata"}, {"RB_CARICO", "Carico"}, {"RB_SCARICO", "Scarico"}});
  // When changing a reason the description is shown but locked, and only the three choices can be
  // edited. The loaded code is kept for Save().
  if (mode_ == 1) {
    description_->setText(QString::fromStdString(rt::RTrim(table_.DESCRIZ())));
    description_->setEnabled(false);
    loadedCode_ = rt::RTrim(table_.CAUSALE());
    SetChoice(SplitCausale(loadedCode_));
  } else {
    SetChoice(ReasonChoice{});
    description_->setFocus();
  }
}

// checkedId() gives -1 for a group with nothing pressed, which becomes kNone here, mirroring
// SetChoice().
ReasonChoice CAUSALIFORM::Choice() const {
  ReasonChoice c;
  const int doc = doc_->checkedId();
  const int party = party_->checkedId();
  const int stock = stock_->checkedId();
  c.doc = doc < 0 ? TransportDoc::kNone : static_cast<TransportDoc>(doc);
  c.party = party < 0 ? OtherParty::kNone : static_cast<OtherParty>(party);
  c.stock = stock < 0 ? StockEffect::kNone : static_cast<StockEffect>(stock);
  return c;
}

void CAUSALIFORM::SetChoice(const ReasonChoice& c) {
  using causali_gui_internal::Press;
  Press(doc_, c.doc == TransportDoc::kNone ? -1 : static_cast<int>(c.doc));
  Press(party_, c.party == OtherParty::kNone ? -1 : static_cast<int>(c.party));
  Press(stock_, c.stock == StockEffect::kNone ? -1 : static_cast<int>(c.stock));
}

bool CAUSALIFORM::Save() {
  if (const auto refusal = CheckReasonDescription(table_, mode_, description_->text().toStdString())) {
    return Refuse(*refusal);
  }
  const ReasonSave result =
      SaveReason(table_, mode_, description_->text().toStdString(), Choice(), mode_ == 1 ? &loadedCode_ : nullptr);
  // A reason in use cannot be saved from this dialog any more, so the button goes dead while the
  // dialog stays readable.
  if (result == ReasonSave::kInUse) Button("SALVA")->setEnabled(false);
  // Sets the buttons again from loadedCode_, whose address SaveReason received in mode 1,
  // replacing the user's unsaved choice.
  if (result == ReasonSave::kChangedElsewhere) SetChoice(SplitCausale(loadedCode_));
  return result == ReasonSave::kWritten;
}

CAUSALI::CAUSALI(std::unique_ptr<CAUSALTR> table, QWidget* parent)
    : ui::ListWindow("Causali Movimenti Diversi", nullptr, StandardButtons(), parent) {
  if (!table) table = std::make_unique<CAUSALTR>();
  // The raw pointer is taken before the move, which leaves the unique_ptr null.
  table_ = table.get();
  Use(std::move(table));
  Browser()->SetServer(table_);
  Browser()->AddColumn(gui::DataColumn::Field("DESCRIZ", "Descrizione Causale", 51));
  SetHelpTopic("Causali Movimenti");
  table_->GoTop();
}

void CAUSALI::EDITFORM(int mode) {
  // At end of file there is no current record to load, so a change request does nothing.
  if (mode == 1 && table_->Eof()) return;
  CAUSALIFORM form(this, *table_, mode);
  form.exec();
  Browser()->Model()->Refresh();
}

void CAUSALI::ELIMINA() { DeleteReason(*table_); }

void OpenCausaliWindow(QMdiArea* area) { (new CAUSALI)->ExecModal(area != nullptr ? area->window() : nullptr); }

}  // namespace tables
