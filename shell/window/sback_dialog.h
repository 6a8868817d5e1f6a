// The "Salvataggio dati" dialog: the target folder (SLDISK), the message
// line FTMSG and the buttons CONFERMA and ANNULLA; "Masterizzatore" is never
// available. A refused target keeps the dialog open for another one.
#ifndef ZUBO_SHELL_WINDOW_SBACK_DIALOG_H_
#define ZUBO_SHELL_WINDOW_SBACK_DIALOG_H_

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace data {

class SbackDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SbackDialog(QWidget* owner = nullptr);

  QLineEdit* Target() const { return target_; }
  QLabel* MessageLine() const { return message_; }
  QPushButton* Confirm() const { return confirm_; }
  QPushButton* Cancel() const { return cancel_; }
  QRadioButton* Disc() const { return disc_; }

 private:
  void OnConfirm();

  QLineEdit* target_;
  QLabel* message_;
  QPushButton* confirm_;
  QPushButton* cancel_;
  QRadioButton* disc_;
};

}  // namespace data

#endif  // ZUBO_SHELL_WINDOW_SBACK_DIALOG_H_
