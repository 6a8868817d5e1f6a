/*
 * Takes a new account in three levels, master, sub-master and account, each with a code and a
 * description. The widgets decide nothing: when an input is left, Left hands its text to the logic
 * object, and Apply writes the resulting state back to the widgets, with texts, enabled inputs and
 * focus. Leaving a field, pressing Return and saving all use this same round trip. The applying_
 * flag keeps the changes made by Apply from starting another one.
 */
#include "accounts/window/pdcnew.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "accounts/window/form_helpers.h"
#include "ui/upper_edit.h"

namespace accounts {
namespace {

using form::Label;
using form::Q;
using form::S;

QLineEdit* CodeEdit(QWidget* owner, const char* name, int width) {
  auto* edit = new QLineEdit(owner);
  edit->setObjectName(name);
  edit->setMaxLength(width);
  // Blanks are accepted along with digits because codes are padded on the left, as in " 5". The
  // pattern also matches empty text; if it did not, Qt would hold back editingFinished for an
  // emptied field and the logic would not hear of it.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9 ]*"), edit));
  return edit;
}

QComboBox* DescriptionCombo(QWidget* owner, const char* name) {
  auto* combo = new QComboBox(owner);
  combo->setObjectName(name);
  combo->setEditable(true);
  // Return must not add the typed text to the list, whose entries come from the logic's state.
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->lineEdit()->setMaxLength(static_cast<int>(kDesWidth));
  ui::MakeUpperCase(combo->lineEdit());
  return combo;
}

}  // namespace

PDCNEW::PDCNEW(QWidget* owner, const PdcNewOpening& opening, const std::string& folder)
    : ui::DetailDialog("Nuovo Conto", owner), logic_(opening, folder) {
  master_ = DescriptionCombo(this, "CBDES_MASTRO");
  sub_ = DescriptionCombo(this, "CBDES_STRINO");
  description_ = new QLineEdit(this);
  description_->setObjectName("CDES_SUBCON");
  description_->setMaxLength(static_cast<int>(kDesWidth));
  ui::MakeUpperCase(description_);
  // The widths 2, 2 and 5 are those of the parts of a full code: " 5. 1.   12" is " 5", " 1" and "
  // 12".
  masterCode_ = CodeEdit(this, "CCOD_MASTRO", 2);
  subCode_ = CodeEdit(this, "CCOD_STRINO", 2);
  number_ = CodeEdit(this, "CCOD_CONTO", 5);
  side_ = new QLabel(Q(logic_.SideCaption()), this);
  side_->setObjectName("FTPE");
  QFont bold = side_->font();
  bold.setBold(true);
  bold.setPointSize(12);
  side_->setFont(bold);

  QGridLayout* f = Form();
  // Each level's code beside its description, in the order the dialog
  // settles them: what is typed after a new master lands in its code, in
  // plain sight on the same line.
  f->addWidget(side_, 0, 1);
  f->addWidget(Label(this, "SC_CODICE", "Codice", masterCode_), 0, 2, 1, 3);
  f->addWidget(Label(this, "SC_DES_MASTRO", "Mastro", master_), 1, 0);
  f->addWidget(master_, 1, 1);
  f->addWidget(masterCode_, 1, 2);
  f->addWidget(Label(this, "SC_DES_STRINO", "Mastrino", sub_), 2, 0);
  f->addWidget(sub_, 2, 1);
  f->addWidget(subCode_, 2, 3);
  f->addWidget(Label(this, "SC_DES_SUBCON", "Conto", description_), 3, 0);
  f->addWidget(description_, 3, 1);
  f->addWidget(number_, 3, 4);
  QWidget::setTabOrder(master_, masterCode_);
  QWidget::setTabOrder(masterCode_, sub_);
  QWidget::setTabOrder(sub_, subCode_);
  QWidget::setTabOrder(subCode_, description_);
  QWidget::setTabOrder(description_, number_);

  // The masters are loaded once, here; the sub-masters depend on the state and are filled by
  // Apply.
  master_->addItems([&] {
    QStringList items;
    for (const std::string& m : logic_.state().masters) items << Q(m);
    return items;
  }());
  master_->model()->sort(0);
  const std::pair<Input, QLineEdit*> edits[] = {{Input::kMaster, master_->lineEdit()},
                                                {Input::kSubMaster, sub_->lineEdit()},
                                                {Input::kDescription, description_},
                                                {Input::kMasterCode, masterCode_},
                                                {Input::kSubMasterCode, subCode_},
                                                {Input::kNumber, number_}};
  for (const auto& [input, edit] : edits) {
    // editingFinished also fires when the focus is moved by Apply or lost as the dialog closes.
    // Neither means that the user has settled an input, so both are screened out.
    connect(edit, &QLineEdit::editingFinished, this, [this, input = input] {
      if (!applying_ && !Closing()) Left(input);
    });
    // The filter sits on the combo box itself, not on its line edit as the signal does, because an
    // editable combo is the focus proxy of its line edit and gets the key presses first.
    Widget(input)->installEventFilter(this);
  }
  Apply();
}

QWidget* PDCNEW::Widget(Input input) const {
  switch (input) {
    case Input::kMaster:
      return master_;
    case Input::kMasterCode:
      return masterCode_;
    case Input::kSubMaster:
      return sub_;
    case Input::kSubMasterCode:
      return subCode_;
    case Input::kDescription:
      return description_;
    case Input::kNumber:
      return number_;
    case Input::kNone:
      break;
  }
  return nullptr;
}

// The inverse of Widget: an input added there must be listed here too, or Return in it would be
// handled as in a foreign widget.
PDCNEW::Input PDCNEW::InputOf(const QObject* widget) const {
  for (Input input : {Input::kMaster, Input::kMasterCode, Input::kSubMaster, Input::kSubMasterCode,
                      Input::kDescription, Input::kNumber}) {
    if (Widget(input) == widget) return input;
  }
  return Input::kNone;
}

bool PDCNEW::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return ui::DetailDialog::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  const Input input = InputOf(watched);
  if ((key != Qt::Key_Return && key != Qt::Key_Enter) || input == Input::kNone) {
    return ui::DetailDialog::eventFilter(watched, event);
  }
  // Return settles the input and moves on to the next one the rules open;
  // only when none is left does it save, as SALVA would.
  Left(input);
  const Input next = logic_.state().focus;
  QWidget* w = Widget(next);
  // The focus in the state counts as a move only if it names another input whose widget is
  // enabled. With kNone there is no widget, so Return goes on to save if the button allows it.
  const bool moved = next != input && w != nullptr && w->isEnabled();
  if (!moved && Button("SALVA")->isEnabled()) SALVA();
  // The key is consumed, so neither the field nor the dialog's default button acts on it a second
  // time.
  return true;
}

QString PDCNEW::Text(Input input) const {
  QWidget* w = Widget(input);
  if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
  return {};
}

void PDCNEW::Left(Input input) {
  // A disabled input is not open for entry, so its text is not passed to the logic.
  if (!Widget(input)->isEnabled()) return;
  logic_.Leave(input, Text(input).toStdString());
  Apply();
}

void PDCNEW::Apply() {
  applying_ = true;
  const PdcNewLogic::State& s = logic_.state();
  if (sub_->count() != static_cast<int>(s.subs.size())) {
    sub_->clear();
    for (const std::string& item : s.subs) sub_->addItem(Q(item));
    sub_->model()->sort(0);
  }
  // The texts are set after the list is refilled, since clearing a combo and adding its first
  // entry change the edit text.
  master_->setEditText(Q(s.masterText));
  sub_->setEditText(Q(s.subText));
  description_->setText(Q(s.description));
  masterCode_->setText(Q(s.masterCode));
  subCode_->setText(Q(s.subCode));
  number_->setText(Q(s.number));
  master_->setEnabled(s.master);
  masterCode_->setEnabled(s.masterCodeOn);
  sub_->setEnabled(s.sub);
  subCode_->setEnabled(s.subCodeOn);
  description_->setEnabled(s.descriptionOn);
  number_->setEnabled(s.numberOn);
  Button("SALVA")->setEnabled(s.salva);
  // Focus comes last because a disabled widget cannot take it, and still under applying_ because
  // the field losing it emits editingFinished.
  if (QWidget* w = Widget(s.focus); w && w->isEnabled()) w->setFocus();
  applying_ = false;
}

bool PDCNEW::Save() {
  // What was typed in an input not left yet is settled first.
  if (Widget(Input::kNumber)->isEnabled() && !number_->text().trimmed().isEmpty()) Left(Input::kNumber);
  if (Widget(Input::kDescription)->isEnabled() && !description_->text().trimmed().isEmpty()) Left(Input::kDescription);
  const std::optional<PdcNewResult> r = logic_.Salva();
  // Runs after a refusal too, so that the texts and the focus the logic then holds reach the
  // screen.
  Apply();
  if (!r) return false;
  result_ = *r;
  return true;
}

// After a cancelled dialog this returns the result as it was constructed, since only an accepted
// save assigns it. It is returned by value because the dialog ends with this function.
PdcNewResult RunPdcNew(QWidget* owner, const PdcNewOpening& opening, const std::string& folder) {
  PDCNEW dialog(owner, opening, folder);
  dialog.exec();
  return dialog.Result();
}

}  // namespace accounts
