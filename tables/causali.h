// CAUSALI: the movement reasons window (the list by description), and
// CAUSALIFORM, the dialog of one reason, whose three-letter code is composed
// from three groups of radio buttons (transport document, other party,
// stock effect) and checked against the combinations that make no sense.
#ifndef ZUBO_TABLES_CAUSALI_H_
#define ZUBO_TABLES_CAUSALI_H_

#include <memory>
#include <string>

#include "tables/core/causali_logic.h"
#include "ui/detail_dialog.h"
#include "ui/list_window.h"

class QButtonGroup;
class QLineEdit;
class QMdiArea;

namespace tables {

class CAUSALIFORM : public ui::DetailDialog {
  Q_OBJECT

 public:
  // mode 0: a new reason; 1: the current record of `table`.
  CAUSALIFORM(QWidget* owner, CAUSALTR& table, int mode);

  QLineEdit* Description() const { return description_; }
  ReasonChoice Choice() const;
  void SetChoice(const ReasonChoice& choice);

 protected:
  bool Save() override;

 private:
  CAUSALTR& table_;
  int mode_;
  std::string loadedCode_;  // the code as loaded or last saved (mode 1)
  QLineEdit* description_;
  QButtonGroup* doc_;
  QButtonGroup* party_;
  QButtonGroup* stock_;
};

class CAUSALI : public ui::ListWindow {
  Q_OBJECT

 public:
  explicit CAUSALI(std::unique_ptr<CAUSALTR> table = nullptr, QWidget* parent = nullptr);

  CAUSALTR& Table() const { return *table_; }

  void NUOVO() override { EDITFORM(0); }
  void MODIFICA() override { EDITFORM(1); }
  void ELIMINA() override;
  void EDITFORM(int mode);

 private:
  CAUSALTR* table_;
};

// The menu command _CAUSALI: the window, modal over the main window.
void OpenCausaliWindow(QMdiArea* area);

}  // namespace tables

#endif  // ZUBO_TABLES_CAUSALI_H_
