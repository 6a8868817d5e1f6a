// CONTASTA: the register print dialog "Stampe contabili": the journal book
// or one of the four VAT registers, the period, a definitive print (which
// shows how far the register was printed and starts the day after) or an
// export; STAMPA and PREVIEW run the print (register_run.h).
#ifndef ZUBO_REGISTERS_CONTASTA_H_
#define ZUBO_REGISTERS_CONTASTA_H_

#include <QDialog>

#include <map>
#include <optional>
#include <string>

#include "registers/core/register_run.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace registers {

class CONTASTA : public QDialog {
  Q_OBJECT

 public:
  // `env` replaces the run's values (tests); empty: RunEnv::FromRun() at each print.
  explicit CONTASTA(QWidget* owner, std::optional<RunEnv> env = std::nullopt);

  template <typename T>
  T* Control(const char* name) const {
    return findChild<T*>(name);
  }

  Register Chosen() const;
  void STAMPA(bool preview = false);
  // The rules every click on a button, radio button or check box follows.
  void BUTTONCLICK(QWidget* clicked);

 private:
  void POSTINIT();
  void NoPrinter() const;
  rt::Date YearStart() const;
  rt::Date DefaultEnd() const;

  std::optional<RunEnv> env_;
  int year_ = 0;
  rt::Date today_;
  std::map<Register, settings::RegisterProgress> kept_;
  QRadioButton* libgio_ = nullptr;
  QRadioButton* ivaA_ = nullptr;
  QRadioButton* ivaE_ = nullptr;
  QRadioButton* ivaV_ = nullptr;
  QRadioButton* ivaP_ = nullptr;
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  QCheckBox* def_ = nullptr;
  QLineEdit* udata_ = nullptr;
  QLineEdit* upag_ = nullptr;
  QLineEdit* uprot_ = nullptr;
  QCheckBox* exp_ = nullptr;
  QLineEdit* path_ = nullptr;
  QPushButton* preview_ = nullptr;
  QPushButton* stampa_ = nullptr;
  QPushButton* annulla_ = nullptr;
};

// The menu commands: the dialog, brought forward when already open.
void OpenCONTASTA(QWidget* owner);

}  // namespace registers

#endif  // ZUBO_REGISTERS_CONTASTA_H_
