// The "Anno di esercizio" dialog over the SELANNO logic: the year combo box
// CBANNO, "Crea nuovo anno" (RBNUOVO), the message line MESSAGGIO and the
// buttons CONFERMA and ABBANDONA. Modal, without close box. Esc or closing
// the window does what ABBANDONA does: nothing changes. Opened by the
// start-up check (where ABBANDONA is disabled) they end the start instead,
// cleanly. While a year is being made nothing closes it.
#ifndef ZUBO_SHELL_WINDOW_SELANNO_DIALOG_H_
#define ZUBO_SHELL_WINDOW_SELANNO_DIALOG_H_

#include <QDialog>

#include "data/selanno.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace data {

class SelannoDialog : public QDialog {
  Q_OBJECT

 public:
  SelannoDialog(YearHooks hooks, bool missingYear, int calendarYear, QWidget* owner = nullptr);

  const SELANNO& Logic() const { return logic_; }
  QComboBox* Years() const { return years_; }
  QRadioButton* NewYear() const { return newYear_; }
  QLabel* MessageLine() const { return message_; }
  QPushButton* Confirm() const { return confirm_; }
  QPushButton* Abandon() const { return abandon_; }
  // The start-up may go on after the dialog: no failed creation, and at
  // start-up a year was confirmed (not left with Esc or by closing).
  bool StartGoesOn() const;

  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Refresh();
  void OnConfirm();

  SELANNO logic_;
  QComboBox* years_;
  QRadioButton* newYear_;
  QLabel* message_;
  QPushButton* confirm_;
  QPushButton* abandon_;
  bool missingYear_;
  bool busy_ = false;
  bool confirmed_ = false;
};

// Shows the dialog modally; false when the start must end (LSTOP).
bool RunSelanno(const YearHooks& hooks, bool missingYear, int calendarYear, QWidget* owner = nullptr);

}  // namespace data

#endif  // ZUBO_SHELL_WINDOW_SELANNO_DIALOG_H_
