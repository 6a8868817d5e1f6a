// SALDIAGE: the balances dialog ("Saldo contabile"): the total of the open
// due dates of a period for a side and a subject, beside the balances of the
// firm's bank accounts; its print button runs the balances print and its
// bank-receipt button opens the bank-receipt windows for the chosen account.
#ifndef ZUBO_DUEDATES_REPORTS_SALDIAGE_H_
#define ZUBO_DUEDATES_REPORTS_SALDIAGE_H_

#include <QDialog>
#include <functional>
#include <memory>

#include "data/datatable.h"
#include "duedates/core/todo.h"
#include "duedates/reports/saldi_logic.h"
#include "platform/db/dbserver.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace gui {
class DataBrowser;
}

namespace duedates::reports {

// Opens the bank-receipt windows (set by the program once the bank-receipt
// subsystem is linked; until then the button only warns).
using BankReceiptOpener = std::function<void(QWidget* owner, db::DbServer& todo, const RibaOpening& opening)>;
void SetBankReceiptOpener(BankReceiptOpener opener);

class SALDIAGE : public QDialog {
  Q_OBJECT

 public:
  // `todo` is the agenda's table standing on the selected due date (or at
  // its end); the dialog never closes it.
  SALDIAGE(QWidget* owner, duedates::TODO& todo, int workingYear, const rt::Date& today);
  ~SALDIAGE() override;

  template <typename T>
  T* Control(const char* name) const {
    return findChild<T*>(name);
  }
  gui::DataBrowser* Accounts() const { return accounts_; }
  double TotalDue() const { return totalDue_; }

  void TOTSCAD();
  void TOTCONTO();
  void RIBA();
  void STAMPA();

 private:
  duedates::SumMode Side() const;
  void FillSubjects();
  void ButtonsChanged();
  static void ShowPair(QLineEdit* debit, QLineEdit* credit, double value);

  duedates::TODO& todo_;
  std::unique_ptr<data::DataTable> bil_;
  gui::DataBrowser* accounts_ = nullptr;
  QRadioButton* att_ = nullptr;
  QRadioButton* pass_ = nullptr;
  QRadioButton* all_ = nullptr;
  QDateEdit* from_ = nullptr;
  QDateEdit* to_ = nullptr;
  QComboBox* subjects_ = nullptr;
  QLineEdit* total_ = nullptr;
  QPushButton* riba_ = nullptr;
  QLabel* saldoA_ = nullptr;
  QLabel* saldoF_ = nullptr;
  double liquid_ = 0;
  double totalDue_ = 0;
  double account_ = 0;
  double accountAtDue_ = 0;
  bool ready_ = false;
};

// The agenda's "Saldi": fills the work table of the company banks and opens
// the dialog.
void OpenSaldiage(QWidget* owner, duedates::TODO& todo);

}  // namespace duedates::reports

#endif  // ZUBO_DUEDATES_REPORTS_SALDIAGE_H_
