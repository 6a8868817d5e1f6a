// OPERATORI: the list of the operators who log in, the administrator's
// window, on the shared list base: the shared browser with the columns
// "Cod." and "Operatore", NUOVO (F2) and MODIFICA (F3, also a double click)
// open OPERATORI_FORM (EDITFORM mode 0 and 2), ABBANDONA (F4, Esc) closes.
// Its buttons carry images and keys, no mnemonics, so no key of the window
// collides with the main menu's. Passwords are never shown: the form only
// sets a new one.
#pragma once

#include "shell/operatori_form.h"
#include "ui/brow2.h"
#include "ui/detail_dialog.h"
#include "ui/list_window.h"

class QComboBox;
class QLineEdit;

namespace shell {

// The operator's form: name, till code, rights, a new password typed twice.
// A refusal names its field and puts the focus on it.
class OPERATORI_FORM : public ui::DetailDialog {
  Q_OBJECT

 public:
  OPERATORI_FORM(FormMode mode, const OperatorForm& initial, QWidget* parent = nullptr);

  QLineEdit* NameEdit() const { return name_; }
  QLineEdit* CodeEdit() const { return code_; }
  QComboBox* RightsBox() const { return rights_; }
  QLineEdit* PasswordEdit() const { return password_; }
  QLineEdit* ConfirmationEdit() const { return confirmation_; }

 protected:
  bool Save() override;

 private:
  FormMode mode_;
  QLineEdit* name_;
  QLineEdit* code_;
  QComboBox* rights_;
  QLineEdit* password_;
  QLineEdit* confirmation_;
  std::optional<OperatorRow> loaded_;
};

class OPERATORI : public ui::ListWindow, public ui::ListOwner {
  Q_OBJECT

 public:
  explicit OPERATORI(QWidget* parent = nullptr);

  // 0 new operator, 2 the current one; the list follows what was stored.
  void EDITFORM(int mode) override;
  std::string OpenerName() const override { return "MAINWINDOW"; }

  void NUOVO() override { EDITFORM(0); }
  void MODIFICA() override { EDITFORM(2); }
};

}  // namespace shell
