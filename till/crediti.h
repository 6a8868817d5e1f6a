// CREDITI: the credits window ("Crediti su Vendita ad dettaglio") over the
// till: the credit lines of a period for one customer or all, grouped by
// sale, with their total; it prints them and collects a customer's credit.
// The rules are CreditsList's.
#ifndef ZUBO_TILL_CREDITI_H_
#define ZUBO_TILL_CREDITI_H_

#include <QDialog>
#include <memory>

#include "till/crediti_logic.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace till {

class CREDITI : public QDialog {
  Q_OBJECT

 public:
  explicit CREDITI(QWidget* owner = nullptr, std::unique_ptr<CRECORR> table = nullptr);
  ~CREDITI() override;

  CreditsList& List() { return list_; }
  QLineEdit* CFROMDATA() const { return from_; }
  QLineEdit* CTODATA() const { return to_; }
  QComboBox* CBCLI() const { return customer_; }
  QTreeWidget* LWCRED() const { return rows_; }
  QLineEdit* CTOTALE() const { return total_; }
  QPushButton* Button(const char* name) const;

  void LISTACRE();
  void TUTTEDATE();
  void INCASSA();
  void STAMPA();

 private:
  void Show();

  CreditsList list_;
  QLineEdit* from_;
  QLineEdit* to_;
  QComboBox* customer_;
  QTreeWidget* rows_;
  QLineEdit* total_;
  bool columns_ = false;
};

}  // namespace till

#endif  // ZUBO_TILL_CREDITI_H_
