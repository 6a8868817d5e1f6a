#include "shell/window/operatori.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/gui/data_browser.h"
#include "platform/rt/text.h"
#include "shell/core/globals.h"
#include "shell/okpsw.h"
#include "shell/oper.h"

namespace shell {

namespace operatori_detail {

QLineEdit* SecretEdit() {
  auto* edit = new QLineEdit;
  edit->setEchoMode(QLineEdit::Password);
  return edit;
}

QString Qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace operatori_detail

OPERATORI_FORM::OPERATORI_FORM(FormMode mode, const OperatorForm& initial, QWidget* parent)
    : QDialog(parent),
      mode_(mode),
      name_(new QLineEdit(operatori_detail::Qs(initial.name))),
      code_(new QLineEdit(operatori_detail::Qs(initial.code))),
      rights_(new QComboBox),
      password_(operatori_detail::SecretEdit()),
      confirmation_(operatori_detail::SecretEdit()) {
  setObjectName("OPERATORI_FORM");
  setWindowTitle(mode == FormMode::kNew ? "Nuovo operatore" : "Modifica operatore");
  name_->setMaxLength(15);
  name_->setReadOnly(mode == FormMode::kModify);
  code_->setMaxLength(2);
  const bool administrator = mode == FormMode::kModify && Login::IsAdministrator(initial.name);
  if (administrator) {
    rights_->addItem("Z - Amministratore", "Z");
  } else {
    rights_->addItem("M - Manager", "M");
    rights_->addItem("A - Magazziniere", "A");
    rights_->addItem("V - Venditore", "V");
    const int at = rights_->findData(operatori_detail::Qs(initial.rights));
    rights_->setCurrentIndex(at < 0 ? 0 : at);
  }
  rights_->setEnabled(!administrator);

  auto* form = new QFormLayout;
  const auto row = [form](const char* caption, QWidget* field) {
    auto* label = new QLabel(caption);
    label->setBuddy(field);
    form->addRow(label, field);
  };
  row("&Operatore", name_);
  row("&Codice", code_);
  row("&Diritti", rights_);
  row("&Password", password_);
  row("C&onferma password", confirmation_);
  auto* note = new QLabel(mode == FormMode::kNew ? QString()
                                                 : QString("Lasciare vuota la password per non cambiarla."));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setText("OK");
  buttons->button(QDialogButtonBox::Cancel)->setText("Annulla");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  if (mode == FormMode::kModify) layout->addWidget(note);
  layout->addWidget(buttons);
}

void OPERATORI_FORM::accept() {
  const OperatorForm form{name_->text().toStdString(), code_->text().toStdString(),
                          rights_->currentData().toString().toStdString(), password_->text().toStdString(),
                          confirmation_->text().toStdString()};
  password_->clear();
  confirmation_->clear();
  if (SaveOperatorForm(Glob().dataFolder, mode_, form)) QDialog::accept();
}

OPERATORI::OPERATORI(QWidget* parent) : gui::DataWindow(parent), browser_(new gui::DataBrowser(this)) {
  setObjectName("OPERATORI");
  setWindowTitle("Operatori");
  Use(std::make_unique<OPER>(Glob().dataFolder, true));
  browser_->SetServer(Server());
  browser_->AddColumn(gui::DataColumn::Field("OPERATORE", "Operatore", 15));
  browser_->AddColumn(gui::DataColumn::Field("COD", "Codice", 6));
  browser_->AddColumn(gui::DataColumn::Field("DIRITTI", "Diritti", 6));
  connect(browser_, &gui::DataBrowser::cellDoubleClicked, this, [this] { EDITFORM(2); });

  auto* add = new QPushButton("&Nuovo");
  auto* modify = new QPushButton("&Modifica");
  auto* close = new QPushButton("&Chiudi");
  connect(add, &QPushButton::clicked, this, [this] { EDITFORM(0); });
  connect(modify, &QPushButton::clicked, this, [this] { EDITFORM(2); });
  connect(close, &QPushButton::clicked, this, [this] {
    if (parentWidget() != nullptr) {
      parentWidget()->close();
    } else {
      QWidget::close();
    }
  });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(add);
  buttons->addWidget(modify);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(browser_);
  layout->addLayout(buttons);
}

void OPERATORI::EDITFORM(int mode) {
  OperatorForm initial;
  FormMode formMode = FormMode::kNew;
  if (mode == 2) {
    db::DbServer* table = Server();
    if (table == nullptr || table->Eof()) return;
    const db::Value name = table->FieldGet("OPERATORE");
    const auto* text = std::get_if<std::string>(&name);
    if (text == nullptr) return;
    initial = LoadOperatorForm(Glob().dataFolder, rt::AllTrim(*text));
    if (initial.name.empty()) return;
    formMode = FormMode::kModify;
  }
  OPERATORI_FORM form(formMode, initial, this);
  if (form.exec() == QDialog::Accepted) browser_->Model()->Refresh();
}

}  // namespace shell
