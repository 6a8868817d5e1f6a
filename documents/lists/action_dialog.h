// The base of the action dialogs that the document form's "Gestione
// documento" opens for the document it shows (orders, sales and purchase
// DDT and invoices, credit notes, other movements): one choice among radio
// buttons with its options (printer, copies, payment date and amount,
// print flags). A dialog writes no document: it hands the choice back in
// ActionResult, read by the caller after the dialog has closed.
//
// Contract:
// - LDIALOGOK is true only after a valid confirmation; abandoning, Esc or
//   closing the window leave it false.
// - Copies handed back empty or 0 become "1": a print of no copies would
//   print nothing and say nothing.
// - A payment date that is not a valid date becomes the working date,
//   unless a dialog says otherwise.
#ifndef ZUBO_DOCUMENTS_LISTS_ACTION_DIALOG_H_
#define ZUBO_DOCUMENTS_LISTS_ACTION_DIALOG_H_

#include <QDialog>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "documents/form/docman.h"
#include "platform/rt/date.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace documents::lists {

// The values the document management gives every action dialog, and the
// choice a dialog hands back: the form's own request and choice, so that the
// dialogs and the command that opens them can never drift apart.
using ActionParams = documents::form::ActionRequest;
using ActionResult = documents::form::ActionChoice;

// The first free label the user picks on the picture of a sheet of
// `labels` labels (the lot labels' sheet of 32); nullopt when no picker is
// installed. Given by the item prints, which lie above the documents.
using FirstLabelPicker = std::function<int(QWidget* owner, int labels)>;
void SetFirstLabelPicker(FirstLabelPicker picker);
bool FirstLabelPickerInstalled();
std::optional<int> PickFirstLabel(QWidget* owner, int labels);

class ActionDialog : public QDialog {
  Q_OBJECT

 public:
  const ActionResult& Result() const { return result_; }
  QRadioButton* Radio(const std::string& name) const;
  QPushButton* Button(const std::string& name) const;
  QComboBox* Printers() const { return printers_; }
  QLineEdit* Copies() const { return copies_; }
  QLineEdit* Amount() const { return amount_; }
  QLineEdit* Date() const { return date_; }
  QCheckBox* Check(const std::string& name) const;
  // The confirm button's image name and tooltip, as the rules set them.
  std::string ConfirmImage() const { return confirmImage_; }

  // The buttons' operations.
  void CONFERMA(bool preview = false);
  void ANNULLA();
  void reject() override { ANNULLA(); }

 protected:
  ActionDialog(QWidget* owner, const ActionParams& params, const QString& helpTopic);

  // Adds a radio button of the one group to `grid` at row, column.
  QRadioButton* AddRadio(const std::string& name, const QString& caption, int row, int column);
  QCheckBox* AddCheck(const std::string& name, const QString& caption, int row, int column);
  // The printer box (on the current printer), the copies edit (the
  // configured copies), the amount and the date edits, each with its label.
  void AddPrinterAndCopies(int row, bool copies = true);
  void AddPaymentFields(int row);
  void AddBarButton(const std::string& name, const char* image, const QString& tooltip);
  void SetConfirm(const std::string& image, const QString& tooltip);
  QGridLayout* Grid() const { return grid_; }
  // The dialog opens on its choice: the chosen radio button has the focus.
  void showEvent(QShowEvent* event) override;

  // The rules of a radio button clicked by the user.
  virtual void Clicked(const std::string& radio) = 0;
  // Fills the results of a confirmation; false keeps the dialog open.
  virtual bool Confirm(bool preview) = 0;

  // The payment date typed; the empty date for a blank or mistyped one.
  rt::Date TypedDate() const;
  // The payment date typed, or the working date when it is not one.
  rt::Date TypedDateOrToday() const;
  static QString DateText(const rt::Date& d);
  double TypedAmount() const;
  // Puts an amount in the amount edit, with the Italian comma.
  void ShowAmount(double value);
  // The copies typed, "1" when empty or 0.
  std::string CopiesText() const;
  void SetPrintOptionsEnabled(bool on);

  ActionParams params_;
  ActionResult result_;

 private:
  QGridLayout* grid_;
  QWidget* bar_;
  std::map<std::string, QRadioButton*> radios_;
  std::map<std::string, QCheckBox*> checks_;
  std::map<std::string, QPushButton*> buttons_;
  QComboBox* printers_ = nullptr;
  QLineEdit* copies_ = nullptr;
  QLineEdit* amount_ = nullptr;
  QLineEdit* date_ = nullptr;
  std::string confirmImage_;
  bool shown_ = false;
  QString helpTopic_;
};

}  // namespace documents::lists

#endif  // ZUBO_DOCUMENTS_LISTS_ACTION_DIALOG_H_
