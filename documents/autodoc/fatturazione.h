// FATTURAZIONE: the option dialog of a batch creation from a document list:
// which subject (or all), the period of the open documents, whether the new
// documents are invoices or DDT, their date, one new document per subject or
// per source, and how they are printed. Purchases are always shown for
// checking, so their print controls are off and a supplier must be chosen.
//
// Contract: the owner reads the outcome after the modal show: LDIALOGOK()
// true only when confirmed (the button or the print button), Choice() the
// values; an abandoned dialog leaves LDIALOGOK() false.
#ifndef ZUBO_DOCUMENTS_AUTODOC_FATTURAZIONE_H_
#define ZUBO_DOCUMENTS_AUTODOC_FATTURAZIONE_H_

#include <QDialog>
#include <string>
#include <vector>

#include "platform/rt/date.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace documents {

// What the list hands the dialog.
struct FatturazioneArgs {
  std::vector<std::string> subjects;  // headed by "  ---   TUTTI   ---" on the document lists
  std::string defaultPrinter;
  std::vector<std::string> printers;
  int copies = 1;
  char side = 'V';
  char sourceKind = 'D';  // 'O' orders, 'D' DDT
  rt::Date workingDate;
};

// The values of a confirmed dialog.
struct FatturazioneChoice {
  std::string subject;               // CNOMESEL: empty for every subject
  rt::Date from;                     // DFROMDATA
  rt::Date to;                       // DTODATA
  rt::Date documentDate;             // DDATAFATT
  char grouping = 'T';               // CTIPOF
  bool ddt = false;                  // LEVADDT: DDT instead of invoices
  bool view = false;                 // LVIEWDOC
  std::string printer;               // CPRINTER
  std::string copies;                // CNCOPIE
  int printKind = 0;                 // NTSTAMPA: 0 confirmed, 1 print button, 2 purchases
  bool extendedDescriptions = true;  // LDESEXT
};

class FATTURAZIONE : public QDialog {
  Q_OBJECT

 public:
  FATTURAZIONE(QWidget* owner, const FatturazioneArgs& args);

  bool LDIALOGOK() const { return ok_; }
  const FatturazioneChoice& Choice() const { return choice_; }

  void CONFERMA() { Confirm(false); }
  void STAMPA() { Confirm(true); }

 private:
  void Confirm(bool print);
  void ShowMethod();

  FatturazioneArgs args_;
  QComboBox* subject_;
  QDateEdit* from_;
  QDateEdit* to_;
  QDateEdit* date_;
  QPushButton* ddt_;
  QPushButton* invoice_;
  QCheckBox* view_;
  QCheckBox* extended_;
  QRadioButton* together_;
  QRadioButton* each_;
  QComboBox* printer_;
  QSpinBox* copies_;
  QPushButton* print_;
  FatturazioneChoice choice_;
  bool ok_ = false;
};

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_AUTODOC_FATTURAZIONE_H_
