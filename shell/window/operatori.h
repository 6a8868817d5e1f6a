// OPERATORI: the list of the operators who log in, the administrator's
// window; EDITFORM opens OPERATORI_FORM for a new operator (mode 0) or the
// current one (mode 2, also by double click). Passwords are never shown:
// the form only sets a new one.
#pragma once

#include <QDialog>

#include "platform/gui/data_window.h"
#include "shell/operatori_form.h"

class QComboBox;
class QLineEdit;

namespace gui {
class DataBrowser;
}

namespace shell {

class OPERATORI_FORM : public QDialog {
  Q_OBJECT

 public:
  OPERATORI_FORM(FormMode mode, const OperatorForm& initial, QWidget* parent = nullptr);

  QLineEdit* NameEdit() const { return name_; }
  QLineEdit* CodeEdit() const { return code_; }
  QComboBox* RightsBox() const { return rights_; }
  QLineEdit* PasswordEdit() const { return password_; }
  QLineEdit* ConfirmationEdit() const { return confirmation_; }

  // Stores the form (SaveOperatorForm); stays open when it is refused.
  void accept() override;

 private:
  FormMode mode_;
  QLineEdit* name_;
  QLineEdit* code_;
  QComboBox* rights_;
  QLineEdit* password_;
  QLineEdit* confirmation_;
};

class OPERATORI : public gui::DataWindow {
  Q_OBJECT

 public:
  explicit OPERATORI(QWidget* parent = nullptr);

  // 0 new operator, 2 the current one; the list follows what was stored.
  void EDITFORM(int mode);
  gui::DataBrowser* Browser() const { return browser_; }

 private:
  gui::DataBrowser* browser_;
};

}  // namespace shell
