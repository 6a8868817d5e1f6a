/*
 * Shows the list of operators and the form that adds or changes one of them. EDITFORM reads the
 * name from the list's current row, loads that operator by name from the data folder and runs the
 * form as a modal dialog. The form's Save copies the fields into an OperatorForm, lets
 * CheckOperatorForm judge it and only then passes it to StoreOperatorForm. The loaded_ row goes
 * along from loading to each store, and is replaced by what the store hands back.
 */
#include "shell/window/operatori.h"

#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "base/globals.h"
#include "platform/gui/data_browser.h"
#include "platform/rt/text.h"
#include "shell/okpsw.h"
#include "shell/oper.h"

namespace shell {

namespace operatori_detail {

// The object names given here, PSW and PSW2, are also the field names that Save compares with a
// refusal, so both places must change together.
QLineEdit* SecretEdit(const char* name) {
  auto* edit = new QLineEdit;
  edit->setObjectName(name);
  edit->setEchoMode(QLineEdit::Password);
  return edit;
}

QString Qs(const std::string& text) { return QString::fromStdString(text); }

std::vector<ui::ListWindow::ButtonSpec> Buttons() {
  ui::ListWindow::ButtonSpec add{"NUOVO", "Nuovo operatore"};
  ui::ListWindow::ButtonSpec modify{"MODIFICA", "Modifica operatore"};
  modify.needsRecord = true;
  ui::ListWindow::ButtonSpec close{"ABBANDONA", "Chiudi"};
  return {add, modify, close};
}

}  // namespace operatori_detail

OPERATORI_FORM::OPERATORI_FORM(FormMode mode, const OperatorForm& initial, QWidget* parent)
    : ui::DetailDialog(mode == FormMode::kNew ? "Nuovo operatore" : "Modifica operatore", parent),
      mode_(mode),
      name_(new QLineEdit(operatori_detail::Qs(initial.name))),
      code_(new QLineEdit(operatori_detail::Qs(initial.code))),
      rights_(new QComboBox),
      password_(operatori_detail::SecretEdit("PSW")),
      confirmation_(operatori_detail::SecretEdit("PSW2")),
      loaded_(initial.loaded) {
  setObjectName("OPERATORI_FORM");
  name_->setObjectName("OPERATORE");
  name_->setMaxLength(15);
  // The name is what EDITFORM looks the operator up by, so it stays fixed once the operator
  // exists. A read-only field still returns its text to Save.
  name_->setReadOnly(mode == FormMode::kModify);
  code_->setObjectName("COD");
  code_->setMaxLength(2);
  rights_->setObjectName("DIRITTI");
  // The administrator gets the single choice Z in a disabled box, so these rights can't be changed
  // here, nor can Z be given to another operator. Save still reads "Z", because currentData()
  // doesn't depend on the box being enabled.
  const bool administrator = mode == FormMode::kModify && Login::IsAdministrator(initial.name);
  if (administrator) {
    rights_->addItem("Z - Amministratore", "Z");
  } else {
    rights_->addItem("M - Manager", "M");
    rights_->addItem("A - Magazziniere", "A");
    rights_->addItem("V - Venditore", "V");
    const int at = rights_->findData(operatori_detail::Qs(initial.rights));
    // Rights "V" give index 2. Rights that aren't among the three give -1 and fall back to index
    // 0, Manager.
    rights_->setCurrentIndex(at < 0 ? 0 : at);
  }
  rights_->setEnabled(!administrator);

  QGridLayout* form = Form();
  int row = 0;
  // row is captured by reference, so each call moves one row down: the five fields take rows 0 to
  // 4 and the note below lands on row 5, across both columns.
  const auto add = [form, &row](const char* caption, QWidget* field) {
    auto* label = new QLabel(caption);
    label->setBuddy(field);
    form->addWidget(label, row, 0);
    form->addWidget(field, row, 1);
    ++row;
  };
  add("Operatore", name_);
  add("Codice", code_);
  add("Diritti", rights_);
  add("Password", password_);
  add("Conferma password", confirmation_);
  if (mode == FormMode::kModify) {
    form->addWidget(new QLabel("Lasciare vuota la password per non cambiarla."), row, 0, 1, 2);
    password_->setFocus();
  }
}

bool OPERATORI_FORM::Save() {
  OperatorForm form{name_->text().toStdString(), code_->text().toStdString(),
                    rights_->currentData().toString().toStdString(), password_->text().toStdString(),
                    confirmation_->text().toStdString(), loaded_};
  if (const auto refusal = CheckOperatorForm(Glob().dataFolder, mode_, form)) {
    // A password is typed again whole, never corrected in place.
    if (refusal->field == "PSW" || refusal->field == "PSW2") {
      password_->clear();
      confirmation_->clear();
      return Refuse("PSW", refusal->message);
    }
    // Other refusals leave the typed passwords in place, since only the named field has to be
    // corrected.
    return Refuse(*refusal);
  }
  // The form variable already holds copies of both passwords, so the fields can be emptied before
  // the store. After a store that fails, a new password has to be typed again.
  password_->clear();
  confirmation_->clear();
  const bool stored = StoreOperatorForm(Glob().dataFolder, form);
  // After a clash the form shows what is stored where it clashed.
  loaded_ = form.loaded;
  code_->setText(operatori_detail::Qs(form.code));
  // Rights that aren't in the box leave the selection alone: index -1 would deselect everything,
  // and the next Save would read empty rights.
  if (const int at = rights_->findData(operatori_detail::Qs(form.rights)); at >= 0) rights_->setCurrentIndex(at);
  return stored;
}

OPERATORI::OPERATORI(QWidget* parent)
    : ui::ListWindow("Operatori", std::make_unique<OPER>(Glob().dataFolder, true), operatori_detail::Buttons(),
                     parent) {
  setObjectName("OPERATORI");
  Browser()->AddColumn(gui::DataColumn::Field("COD", "Cod.", 6));
  Browser()->AddColumn(gui::DataColumn::Field("OPERATORE", "Operatore", 44));
  // The window opens as wide as its two columns: no name is cut.
  Browser()->setMinimumWidth(Browser()->horizontalHeader()->length() + Browser()->verticalHeader()->sizeHint().width() +
                             2 * Browser()->frameWidth() + Browser()->verticalScrollBar()->sizeHint().width());
  // The table is placed on its first record before the buttons are updated, so they are set with
  // the list already in position.
  Server()->GoTop();
  UpdateButtons();
}

// Only mode 2 loads a record; any other value opens the form empty, for a new operator.
void OPERATORI::EDITFORM(int mode) {
  OperatorForm initial;
  FormMode formMode = FormMode::kNew;
  if (mode == 2) {
    db::DbServer* table = Server();
    if (table == nullptr || table->Eof()) return;
    const db::Value name = table->FieldGet("OPERATORE");
    const auto* text = std::get_if<std::string>(&name);
    // The field value is a variant: get_if gives null when it holds no string, and then no form
    // opens.
    if (text == nullptr) return;
    initial = LoadOperatorForm(Glob().dataFolder, rt::AllTrim(*text));
    // An empty name means that no operator was loaded, so the form isn't opened on blank data.
    if (initial.name.empty()) return;
    formMode = FormMode::kModify;
  }
  OPERATORI_FORM form(formMode, initial, this);
  if (form.exec() == QDialog::Accepted) Browser()->Model()->Refresh();
}

}  // namespace shell
