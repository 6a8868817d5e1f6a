// MAUT: the machines and tools of the workshop ("Tabella Macchine &
// Utensili"), one kind per tab; MAUTFORM, the editor of one machine or tool,
// whose maintenance opens MACREV, the revision log of the stored record. The
// rules are those of production/core/resources.h.
#ifndef ZUBO_PRODUCTION_MAUT_H_
#define ZUBO_PRODUCTION_MAUT_H_

#include <memory>
#include <optional>
#include <string>

#include "plant/maccut.h"
#include "production/core/resources.h"
#include "ui/detail_dialog.h"
#include "ui/list_window.h"

class QLineEdit;
class QMdiArea;
class QTabBar;

namespace production {

class MACREV : public ui::ListWindow {
  Q_OBJECT

 public:
  explicit MACREV(RevisionLog::Machine machine, QWidget* parent = nullptr);

  RevisionLog& Log() { return *log_; }
  // The date of a revision stored with the counter reset asked for.
  std::optional<rt::Date> ResetDate() const { return log_->ResetDate(); }

  void SALVA();
  void RESET();
  void RIMUOVI();

 protected:
  bool RunOwnOperation(const std::string& name) override;

 private:
  void Store(bool reset);

  std::unique_ptr<RevisionLog> log_;
  QLineEdit* date_;
  QLineEdit* text_;
};

class MAUTFORM : public ui::DetailDialog {
  Q_OBJECT

 public:
  // mode 'S': a new record of `kind` ("M" or "U"); 'M': the current record.
  MAUTFORM(QWidget* owner, plant::MACCUT& table, char mode, char kind);

  // The revision log of the stored record; a reset it records is written
  // at once to this record.
  void MANUTEN();

 protected:
  bool Save() override;

 private:
  plant::MACCUT& table_;
  char mode_;
  char kind_;
  uint32_t recno_ = 0;
  QLineEdit* descriz_;
  QLineEdit* tipo_;
  QLineEdit* orest_;
  QLineEdit* costo_;
  std::string proposedCost_;  // the cost text leaving the hours last proposed
  QLineEdit* oretot_;
  QLineEdit* oreum_;
  QLineEdit* oreman_;
  QLineEdit* dataman_;
  QLineEdit* note_;
  MachineInput loaded_;  // what the editor showed when it opened or last saved

  MachineInput Typed() const;
  void Show(const MachineInput& in);
};

class MAUT : public ui::ListWindow {
  Q_OBJECT

 public:
  explicit MAUT(std::unique_ptr<plant::MACCUT> table = nullptr, QWidget* parent = nullptr);

  plant::MACCUT& Table() const { return *table_; }
  char Kind() const { return kind_; }
  QTabBar* Tabs() const { return tabs_; }

  void NUOVO() override { EDITFORM('S'); }
  void MODIFICA() override { EDITFORM('M'); }
  void ELIMINA() override;
  void EDITFORM(char mode);

 private:
  void TABSELECT(int page);

  plant::MACCUT* table_;
  QTabBar* tabs_;
  char kind_ = 'M';
};

// The menu command _MAUT: the window in the main window's area.
void OpenMautWindow(QMdiArea* area);

}  // namespace production

#endif  // ZUBO_PRODUCTION_MAUT_H_
