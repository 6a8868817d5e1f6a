// ALIIVA: the VAT codes window (a list of the codes in code order above an
// entry row that adds a code; codes are deleted, never changed, but for the
// generic nature of an older code, which a double click on it asks to turn
// into one of its sub-natures); FINDIVA:
// the modal VAT code picker of other forms; ELABIVA: the dialog that
// replaces one VAT code by another in the items and the registry.
#ifndef ZUBO_TABLES_ALIIVA_H_
#define ZUBO_TABLES_ALIIVA_H_

#include <memory>
#include <string>

#include "tables/core/aliiva_logic.h"
#include "ui/detail_dialog.h"
#include "ui/list_window.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMdiArea;

namespace ui {
class VANTISSLE;
}

namespace tables {

// The columns of the VAT codes list, shared by the window and the picker.
void AddVatColumns(gui::DataBrowser* browser);

class ALIIVA : public ui::ListWindow {
  Q_OBJECT

 public:
  explicit ALIIVA(std::unique_ptr<IVA> table = nullptr, QWidget* parent = nullptr);

  IVA& Table() const { return *table_; }
  QLineEdit* CCOD_IVA() const { return code_; }
  QLineEdit* CDESCRIZ() const { return description_; }
  ui::VANTISSLE* CALIQUOTA() const { return rate_; }
  QLineEdit* CDETRAIBILE() const { return deductible_; }
  QComboBox* CBNATIVA() const { return nature_; }

  void ELIMINA() override;
  void SALVA();
  void ELAB();
  // The rate box was left: a zero rate asks for a nature.
  void RateLeft();
  // A code of the list was chosen (double click): one of a generic nature
  // comes into the entry row, which asks for its sub-nature.
  void CodeChosen(int row);

 protected:
  bool RunOwnOperation(const std::string& name) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  IVA* table_;
  QLineEdit* code_;
  QLineEdit* description_;
  ui::VANTISSLE* rate_;
  QLineEdit* deductible_;
  QComboBox* nature_;
  uint32_t subNatureRecno_ = 0;  // the code whose sub-nature the entry row asks for
  void ClearEntryRow();
};

// The picker: the codes by description; SALVA hands back the selected one.
class FINDIVA : public ui::DetailDialog {
  Q_OBJECT

 public:
  explicit FINDIVA(QWidget* owner);

  // The results after the dialog has closed: empty code, rate 0 and empty
  // deductibility when nothing was chosen. The rate is exact (5.5 stays 5.5).
  const std::string& Code() const { return code_; }
  double Rate() const { return rate_; }
  const std::string& Deductible() const { return deductible_; }
  gui::DataBrowser* Browser() const { return browser_; }

 protected:
  bool Save() override;

 private:
  IVA table_;
  gui::DataBrowser* browser_;
  std::string code_;
  double rate_ = 0;
  std::string deductible_;
};

class ELABIVA : public ui::DetailDialog {
  Q_OBJECT

 public:
  // Starts from the current record of the window's table.
  ELABIVA(QWidget* owner, const IVA& current);

  QComboBox* CBDES() const { return choice_; }
  QCheckBox* CBART() const { return items_; }
  QCheckBox* CBCLI() const { return registry_; }
  QLineEdit* CCOD_IVAN() const { return newCode_; }

 protected:
  // The replacement; the dialog stays open.
  bool Save() override;

 private:
  void Chosen(int index);

  std::string oldCode_;
  QLineEdit* newCode_;
  QLineEdit* newRate_;
  QLineEdit* newDeductible_;
  QComboBox* choice_;
  QCheckBox* items_;
  QCheckBox* registry_;
};

// The menu command _ALIIVA: the window in the MDI area.
void OpenIvaWindow(QMdiArea* area);

}  // namespace tables

#endif  // ZUBO_TABLES_ALIIVA_H_
