// PAGAMENTI: the payment terms window, two tabs ("Fatture" invoice payment
// terms, "Corrispettivi" counter-sale payment methods) over one list of
// descriptions; PAGAMENTIFORM: the dialog of one entry, new ("S") or the
// current one ("M"), working on the window's table object.
#ifndef ZUBO_TABLES_PAGAMENTI_H_
#define ZUBO_TABLES_PAGAMENTI_H_

#include <array>
#include <memory>
#include <string>

#include "tables/core/pagamenti_logic.h"
#include "ui/detail_dialog.h"
#include "ui/list_window.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMdiArea;
class QTabBar;

namespace ui {
class VANTISSLE;
}

namespace tables {

class PAGAMENTIFORM : public ui::DetailDialog {
  Q_OBJECT

 public:
  PAGAMENTIFORM(QWidget* owner, PAGAMEN& table, const std::string& mode, const std::string& kind);

  QLineEdit* CPAGAMENTO() const { return description_; }
  QCheckBox* CRIBA() const { return riba_; }
  QCheckBox* CFM() const { return fm_; }
  ui::VANTISSLE* CCOMM() const { return comm_; }
  QLineEdit* CS(int i) const { return s_[static_cast<size_t>(i - 1)]; }
  QComboBox* CBSPESE() const { return expenses_; }
  QLineEdit* CEUSPE() const { return amount_; }
  QCheckBox* CBSPEN() const { return spensca_; }
  QCheckBox* CBIVA1() const { return iva1sca_; }
  QComboBox* CBBANK() const { return bank_; }

 protected:
  bool Save() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowHeldExpense();
  void ShowStoredTerm();
  void SecondInstalmentChanged();

  PAGAMEN& table_;
  PaymentTermForm form_;
  QLineEdit* description_;
  QCheckBox* riba_;
  QCheckBox* fm_;
  ui::VANTISSLE* comm_;
  std::array<QLineEdit*, 12> s_{};
  QComboBox* expenses_;
  QLineEdit* amount_;
  QCheckBox* spensca_;
  QCheckBox* iva1sca_;
  QComboBox* bank_;
};

class PAGAMENTI : public ui::ListWindow {
  Q_OBJECT

 public:
  explicit PAGAMENTI(std::unique_ptr<PAGAMEN> table = nullptr, QWidget* parent = nullptr);

  PAGAMEN& Table() const { return *table_; }
  QTabBar* TCPAG() const { return tabs_; }
  const std::string& Kind() const { return kind_; }

  void NUOVO() override { EDITFORM("S"); }
  void MODIFICA() override { EDITFORM("M"); }
  void ELIMINA() override;
  void EDITFORM(const std::string& mode);

 private:
  void TABSELECT(int index);

  PAGAMEN* table_;
  QTabBar* tabs_;
  std::string kind_ = "F";
};

// The menu command _PAGAMENTI: the window in the MDI area.
void OpenPagamentiWindow(QMdiArea* area);

}  // namespace tables

#endif  // ZUBO_TABLES_PAGAMENTI_H_
