// PASSWORD: the login window. The operator types a name (term 11) and a
// password (term 12); when OPER holds one operator only, the name is filled
// in and the focus is on the password; OK checks them with Login::OKPSW. A refused attempt
// clears the password and stays open; the third failure closes the window
// with the run ended.
#pragma once

#include <QDialog>

#include "shell/okpsw.h"

class QLineEdit;

namespace shell {

class PASSWORD : public QDialog {
  Q_OBJECT

 public:
  explicit PASSWORD(Login& login, QWidget* parent = nullptr);

  QLineEdit* NameEdit() const { return name_; }
  QLineEdit* PasswordEdit() const { return password_; }
  // True when the window closed because the attempts ran out.
  bool Ended() const { return ended_; }

  void accept() override;

 private:
  Login& login_;
  QLineEdit* name_;
  QLineEdit* password_;
  bool ended_ = false;
};

// The first start of a data folder: the administrator (term 13) sets a
// password, typed twice.
class AdministratorPasswordDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AdministratorPasswordDialog(Login& login, QWidget* parent = nullptr);

  QLineEdit* PasswordEdit() const { return password_; }
  QLineEdit* ConfirmationEdit() const { return confirmation_; }

  void accept() override;

 private:
  Login& login_;
  QLineEdit* password_;
  QLineEdit* confirmation_;
};

}  // namespace shell
