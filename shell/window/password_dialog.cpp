/*
 * Asks for a password at login and, on the first start of a data folder, has the administrator
 * choose one. In both dialogs OK leads to an accept() override that hands the typed text to Login
 * and closes as accepted only if Login agrees. The password fields are emptied after each try,
 * whatever the outcome. Both keep a reference to the caller's Login, which must outlive them.
 */
#include "shell/window/password_dialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "base/globals.h"
#include "base/setdiz.h"

namespace shell {

namespace password_detail {

constexpr int kOperatorTerm = 11;
constexpr int kPasswordTerm = 12;
// Same limit as the name field of the operators' form, so a name entered there can be typed here
// in full.
constexpr int kNameWidth = 15;

QString Qs(const std::string& text) { return QString::fromStdString(text); }

QLineEdit* SecretEdit() {
  auto* edit = new QLineEdit;
  edit->setEchoMode(QLineEdit::Password);
  return edit;
}

// accept is virtual, so connecting QDialog::accept still runs the override of the dialog passed
// in. The box is created without a parent; the caller's layout gives it one, and with it an owner.
QDialogButtonBox* Buttons(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setText("OK");
  buttons->button(QDialogButtonBox::Cancel)->setText("Annulla");
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace password_detail

PASSWORD::PASSWORD(Login& login, QWidget* parent)
    : QDialog(parent), login_(login), name_(new QLineEdit), password_(password_detail::SecretEdit()) {
  using namespace password_detail;
  setObjectName("PASSWORD");
  setWindowTitle(Qs(Glob().displayName));
  name_->setMaxLength(kNameWidth);
  auto* form = new QFormLayout;
  auto* nameLabel = new QLabel(Qs(Term(kOperatorTerm)));
  nameLabel->setBuddy(name_);
  auto* passwordLabel = new QLabel(Qs(Term(kPasswordTerm)));
  passwordLabel->setBuddy(password_);
  form->addRow(nameLabel, name_);
  form->addRow(passwordLabel, password_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(Buttons(this));
  // The only operator (the administrator on a new data folder) is offered:
  // a new user does not know the administrator's name.
  const std::string only = login_.OnlyOperator();
  // An empty answer means there is no single operator to offer, so typing starts at the name.
  if (!only.empty()) {
    name_->setText(Qs(only));
    password_->setFocus();
  } else {
    name_->setFocus();
  }
}

// The name is kept after a refusal, so only the password is typed again. Login decides between
// another try and the end; this dialog keeps no count of its own.
void PASSWORD::accept() {
  switch (login_.OKPSW(name_->text().toStdString(), password_->text().toStdString())) {
    case Login::Result::kOk:
      password_->clear();
      // The qualified call closes the dialog. A plain accept() would enter this override again and
      // check the password just cleared.
      QDialog::accept();
      return;
    case Login::Result::kRefused:
      password_->clear();
      password_->setFocus();
      return;
    case Login::Result::kEnd:
      password_->clear();
      // Set before reject(), which emits signals whose receivers may already ask Ended(). Cancel
      // also rejects but leaves the flag false, which is how the caller tells the two apart.
      ended_ = true;
      reject();
      return;
  }
}

AdministratorPasswordDialog::AdministratorPasswordDialog(Login& login, QWidget* parent)
    : QDialog(parent),
      login_(login),
      password_(password_detail::SecretEdit()),
      confirmation_(password_detail::SecretEdit()) {
  using namespace password_detail;
  setObjectName("AdministratorPassword");
  setWindowTitle(Qs(Glob().displayName) + " - primo avvio");
  auto* intro = new QLabel(
      "Primo avvio con questa cartella dati.\n"
      "Impostare la password dell'amministratore, che servirà per ogni accesso.");
  intro->setWordWrap(true);
  auto* name = new QLineEdit(Qs(Login::AdministratorName()));
  // The name is only displayed: accept() doesn't read it, and without focus the Tab key moves just
  // between the passwords and the buttons.
  name->setReadOnly(true);
  name->setFocusPolicy(Qt::NoFocus);
  auto* form = new QFormLayout;
  form->addRow(Qs(Term(kOperatorTerm)), name);
  auto* passwordLabel = new QLabel(Qs(Term(kPasswordTerm)));
  passwordLabel->setBuddy(password_);
  auto* confirmationLabel = new QLabel("Conferma password");
  confirmationLabel->setBuddy(confirmation_);
  form->addRow(passwordLabel, password_);
  form->addRow(confirmationLabel, confirmation_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addLayout(form);
  layout->addWidget(Buttons(this));
  password_->setFocus();
}

void AdministratorPasswordDialog::accept() {
  // Login judges the pair, as the dialog doesn't compare the two entries itself. On false the
  // window stays open with both fields empty, so both are typed again.
  const bool stored =
      login_.SetAdministratorPassword(password_->text().toStdString(), confirmation_->text().toStdString());
  password_->clear();
  confirmation_->clear();
  if (stored) {
    QDialog::accept();
  } else {
    password_->setFocus();
  }
}

}  // namespace shell
