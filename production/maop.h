// MAOP: the operators of the workshop ("Tabella Operatori"), listed by name,
// and MAOPFORM, the editor of one operator. The rules are those of
// production/core/resources.h.
#ifndef ZUBO_PRODUCTION_MAOP_H_
#define ZUBO_PRODUCTION_MAOP_H_

#include <memory>
#include <string>

#include "plant/maccop.h"
#include "production/core/resources.h"
#include "ui/detail_dialog.h"
#include "ui/list_window.h"

class QLineEdit;
class QMdiArea;
class QPlainTextEdit;

namespace production {

class MAOPFORM : public ui::DetailDialog {
  Q_OBJECT

 public:
  // mode 'S': a new operator; 'M': the current record of `table`.
  MAOPFORM(QWidget* owner, plant::MACCOP& table, char mode);

 protected:
  bool Save() override;

 private:
  plant::MACCOP& table_;
  char mode_;
  uint32_t recno_ = 0;
  QLineEdit* nome_;
  QLineEdit* qualif_;
  QLineEdit* orest_;
  QLineEdit* costo_;
  std::string proposedCost_;  // the cost text leaving the hours last proposed
  QLineEdit* oretot_;
  QPlainTextEdit* note_;
  OperatorInput loaded_;  // what the editor showed when it opened or last saved

  OperatorInput Typed() const;
  void Show(const OperatorInput& in);
};

class MAOP : public ui::ListWindow {
  Q_OBJECT

 public:
  explicit MAOP(std::unique_ptr<plant::MACCOP> table = nullptr, QWidget* parent = nullptr);

  plant::MACCOP& Table() const { return *table_; }

  void NUOVO() override { EDITFORM('S'); }
  void MODIFICA() override { EDITFORM('M'); }
  void ELIMINA() override;
  void EDITFORM(char mode);

 private:
  plant::MACCOP* table_;
};

// The menu commands _MAOP and MAOP: the window in the main window's area.
void OpenMaopWindow(QMdiArea* area);

}  // namespace production

#endif  // ZUBO_PRODUCTION_MAOP_H_
