// TOTALCORR: the takings summaries' dialog ("Riepilogo Corrispettivi"): the
// kind of summary, the period, the printer and print or view. TOTCORR, the
// menu command, reads the archive by the choice and prints or shows the
// summary's PDF file.
#ifndef ZUBO_TILL_TOTALCORR_H_
#define ZUBO_TILL_TOTALCORR_H_

#include <QDialog>
#include <string>

#include "platform/rt/date.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;

namespace till {

class TOTALCORR : public QDialog {
  Q_OBJECT

 public:
  explicit TOTALCORR(const std::string& defaultPrinter, QWidget* owner = nullptr);

  int NSTA = 1;
  std::string SFILTER;
  bool LDIALOGOK = false;
  rt::Date DFROMDATA;
  rt::Date DTODATA;
  bool LSTAMPA = false;
  std::string SCOPIE;
  std::string SPRINTER;

  QComboBox* CBTSTA() const { return kind_; }
  QDateEdit* CFROMDATA() const { return from_; }
  QDateEdit* CTODATA() const { return to_; }
  void CONFERMA(bool print);

 private:
  void KindChanged();
  void FromChanged();

  QComboBox* kind_;
  QComboBox* site_;
  QComboBox* printers_;
  QLineEdit* copies_;
  QGroupBox* period_;
  QDateEdit* from_;
  QDateEdit* to_;
};

// The summary of the dialog's choice into `file`; false when no file was
// written (no rows for kinds 1 and 2).
bool MakeTakingsReport(const TOTALCORR& choice, std::string* file);

// The menu command.
void TOTCORR(QWidget* owner);

}  // namespace till

#endif  // ZUBO_TILL_TOTALCORR_H_
