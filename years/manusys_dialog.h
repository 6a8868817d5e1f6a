// The "Manutenzione Archivi" dialog over MANUSYS: the five task check boxes
// (CBINDICI, CBDELEXP, CBGIACENZE, CBTOTCLIFO, CBGIAINI) and the buttons
// AVVIA and ANNULLA, plus the structure dump of a folder the user chooses.
// Modal; Esc is ANNULLA.
#ifndef ZUBO_YEARS_MANUSYS_DIALOG_H_
#define ZUBO_YEARS_MANUSYS_DIALOG_H_

#include <QDialog>

#include "years/manusys.h"

class QCheckBox;
class QPushButton;

namespace years {

class ManusysDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ManusysDialog(QWidget* owner = nullptr);

  const MANUSYS& Logic() const { return logic_; }
  QCheckBox* Box(const char* name) const;
  QPushButton* Start() const { return start_; }
  QPushButton* Cancel() const { return cancel_; }
  QPushButton* Dump() const { return dump_; }

 private:
  void Sync();
  void OnStart();
  void OnDump();

  MANUSYS logic_;
  QCheckBox* indici_;
  QCheckBox* delexp_;
  QCheckBox* giacenze_;
  QCheckBox* totCliFo_;
  QCheckBox* giaIni_;
  QPushButton* start_;
  QPushButton* cancel_;
  QPushButton* dump_;
};

// The maintenance command: closes the main window's child windows, shows the
// dialog and runs the chosen tasks, telling the user what a task could not
// do. `closeChildren` may be empty.
void MANUTENZIONE(QWidget* owner, const std::function<void()>& closeChildren);

// Writes the structure dump of a folder the user chooses, and says where.
void DumpStructure(QWidget* owner);

}  // namespace years

#endif  // ZUBO_YEARS_MANUSYS_DIALOG_H_
