// The small modal dialogs of the balance sheets: BILANCIODATA (the period of
// a periodic balance), BILANCIOCECOS (the cost centre of a balance by cost
// centre) and BILANCIOMAN (the confirmation and the date of an opening or
// closing entry), and the menu commands BILANCIO_P/A/C/E that run BILANCI
// with them.
#ifndef ZUBO_REGISTERS_BILANCI_DIALOGS_H_
#define ZUBO_REGISTERS_BILANCI_DIALOGS_H_

#include <QDialog>

#include <string>
#include <vector>

#include "platform/rt/date.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace registers {

inline constexpr const char* kAllCentres = "  ------  Tutti  -----  ";

class BILANCIODATA : public QDialog {
  Q_OBJECT

 public:
  BILANCIODATA(QWidget* owner, int workingYear, const rt::Date& today);
  bool LOK = false;
  rt::Date DFROM, DTO;
  void STAMPA();

 private:
  int year_;
  rt::Date today_;
  QLineEdit* from_;
  QLineEdit* to_;
};

class BILANCIOCECOS : public QDialog {
  Q_OBJECT

 public:
  BILANCIOCECOS(QWidget* owner, const std::vector<std::string>& centres);
  bool LOK = false;
  std::string SCECO;
  void STAMPA();

 private:
  QComboBox* centres_;
};

class BILANCIOMAN : public QDialog {
  Q_OBJECT

 public:
  BILANCIOMAN(QWidget* owner, const std::string& question, const rt::Date& date, int workingYear);
  bool LOK = false;
  rt::Date DDATA;
  void STAMPA();

 private:
  int year_;
  QLineEdit* date_;
};

// The menu command of a balance sheet mode ('P', 'A', 'C', 'E').
void RunBalanceCommand(QWidget* owner, char mode);

}  // namespace registers

#endif  // ZUBO_REGISTERS_BILANCI_DIALOGS_H_
