// CECOS: the cost-centre window ("Centri di costo"), the list of the centres
// by description with their share of the general expenses, and CECOSFORM,
// the dialog of one centre ("S" a new one, "M" the current one, whose
// description cannot change).
#ifndef ZUBO_ACCOUNTS_WINDOW_CECOS_H_
#define ZUBO_ACCOUNTS_WINDOW_CECOS_H_

#include <memory>
#include <optional>
#include <string>

#include "accounts/ceco.h"
#include "accounts/cecos_logic.h"
#include "ui/detail_dialog.h"
#include "ui/list_window.h"

class QLineEdit;
class QMdiArea;

namespace accounts {

class CECOSFORM : public ui::DetailDialog {
  Q_OBJECT

 public:
  CECOSFORM(QWidget* owner, CECO& table, std::string mode);

  QLineEdit* Des() const { return des_; }
  QLineEdit* Spege() const { return spege_; }
  QLineEdit* Resp() const { return resp_; }

 protected:
  bool Save() override;

 private:
  CECO& table_;
  std::string mode_;
  QLineEdit* des_;
  QLineEdit* spege_;
  QLineEdit* resp_;
  std::optional<CecoLoaded> loaded_;  // a stored centre as loaded or last saved
};

class CECOS : public ui::ListWindow {
  Q_OBJECT

 public:
  explicit CECOS(std::unique_ptr<CECO> table = nullptr, QWidget* parent = nullptr);

  CECO& Table() const { return *table_; }

  void NUOVO() override { EDITFORM("S"); }
  void MODIFICA() override { EDITFORM("M"); }
  void ELIMINA() override;
  void EDITFORM(const std::string& mode);

 private:
  CECO* table_;
};

// The menu command _CECOS: the window in the main window's area.
void OpenCecosWindow(QMdiArea* area);

}  // namespace accounts

#endif  // ZUBO_ACCOUNTS_WINDOW_CECOS_H_
