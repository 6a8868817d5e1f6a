// EXTRASTA: the dialog of the account statements ("Estratto Conto", mode
// "E") and of the account balances ("Saldo Conti", mode "S"): an account
// (or every account), the period, print, preview or export
// (statement_run.h). The balances always start on 1 January.
#ifndef ZUBO_REGISTERS_EXTRASTA_H_
#define ZUBO_REGISTERS_EXTRASTA_H_

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

#include "registers/core/statement_run.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace registers {

class EXTRASTA : public QDialog {
  Q_OBJECT

 public:
  EXTRASTA(QWidget* owner, std::string mode, std::optional<RunEnv> env = std::nullopt);

  template <typename T>
  T* Control(const char* name) const {
    return findChild<T*>(name);
  }

  // The account picker; the chart of accounts' unless replaced (tests).
  void SetPicker(std::function<std::string(QWidget*)> picker) { picker_ = std::move(picker); }

  void SELCONTO();
  void STAMPA(bool preview = false);
  void BUTTONCLICK();

 private:
  std::string mode_;
  std::optional<RunEnv> env_;
  std::function<std::string(QWidget*)> picker_;
  QLineEdit* account_ = nullptr;
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  QCheckBox* exp_ = nullptr;
  QLineEdit* path_ = nullptr;
  QPushButton* preview_ = nullptr;
  QPushButton* stampa_ = nullptr;
  QPushButton* annulla_ = nullptr;
};

// The menu commands ESTRATTI ("E") and SALDICON ("S").
void OpenEXTRASTA(QWidget* owner, const std::string& mode);

}  // namespace registers

#endif  // ZUBO_REGISTERS_EXTRASTA_H_
