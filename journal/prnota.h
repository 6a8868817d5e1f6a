// PRNOTA: the journal list ("Prima Nota"): the journal entries of the
// working year by registration date, searches by date, journal number,
// reason, account and document, and the entry form for a new or the
// selected entry. Deleting asks first and removes the entry whole (a
// document's entry leaves the document in place).
#ifndef ZUBO_JOURNAL_PRNOTA_H_
#define ZUBO_JOURNAL_PRNOTA_H_

#include <memory>
#include <string>

#include "data/datatable.h"
#include "ui/brow2.h"
#include "ui/list_window.h"

class QComboBox;
class QLineEdit;
class QMdiArea;

namespace journal {

class PRNOTAFORM;

class PRNOTA : public ui::ListWindow, public ui::ListOwner {
  Q_OBJECT

 public:
  explicit PRNOTA(std::unique_ptr<data::DataTable> table = nullptr, QWidget* parent = nullptr);

  data::DataTable& Table() const { return *table_; }
  QLineEdit* CPROT() const { return prot_; }
  QLineEdit* CNUMDOC() const { return numDoc_; }
  QComboBox* CCBCAUSALE() const { return reason_; }
  QComboBox* CCBCONTO() const { return account_; }

  void NUOVO() override { EDITFORM(0); }
  void MODIFICA() override { EDITFORM(2); }
  void ELIMINA() override;
  void EDITFORM(int mode) override;
  std::string OpenerName() const override { return "MAINWINDOW"; }
  // The date searches: 1 registration date, 2 document date.
  void CALENDAR(int mode);
  // The form opened last (for its opener and the tests).
  PRNOTAFORM* LastForm() const { return lastForm_; }

 private:
  void ReasonSearch();
  void AccountSearch();
  void Refresh(uint32_t recno);

  data::DataTable* table_;
  QLineEdit* prot_;
  QLineEdit* numDoc_;
  QComboBox* reason_;
  QComboBox* account_;
  PRNOTAFORM* lastForm_ = nullptr;
};

// The menu command _PRNOTA: the list in the main window's area.
void OpenPrNotaWindow(QMdiArea* area);

}  // namespace journal

#endif  // ZUBO_JOURNAL_PRNOTA_H_
