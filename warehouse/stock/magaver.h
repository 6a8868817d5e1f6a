// MAGAVER: the inventory check window ("Verifica magazzino"): the rows of
// the count under the four tabs, the site and the rule for unknown codes,
// the code field a scanner types into, manual counting in the browser, the
// check report, the stock adjustment, and leaving the count pending or
// discarding it. The rules live in InventoryCheck; the window forwards.
#ifndef ZUBO_WAREHOUSE_STOCK_MAGAVER_H_
#define ZUBO_WAREHOUSE_STOCK_MAGAVER_H_

#include <functional>
#include <memory>

#include "ui/list_window.h"
#include "warehouse/stock/magaver_logic.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMdiArea;
class QTabBar;

namespace warehouse {

class GIACM;

class MAGAVER : public ui::ListWindow {
  Q_OBJECT

 public:
  // `recompute` runs the stock recomputation a new count begins with.
  explicit MAGAVER(std::function<void()> recompute, QWidget* parent = nullptr);

  InventoryCheck& Check() { return check_; }
  GIACM& Table() const { return *table_; }
  QTabBar* Tabs() const { return tabs_; }
  QComboBox* Sites() const { return sites_; }
  QComboBox* Unknown() const { return unknown_; }
  QLineEdit* Code() const { return code_; }
  QCheckBox* Manual() const { return manual_; }
  QLabel* Message() const { return message_; }

  void STAMPA() override;
  void ABBANDONA() override;
  bool WRITE();
  void READBC();
  void SCAMBIO();
  void SALVA();
  void AGGIUNGI();

 protected:
  bool RunOwnOperation(const std::string& name) override;
  bool Allowed(const std::string& name) const override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void OnNotify(const db::Notification& n) override;

 private:
  void POSTINIT(const std::function<void()>& recompute);
  void SelectTab(CheckTab tab);
  void Columns(bool editableCount);
  void BookCode(const std::string& code);
  void SwitchToManual();
  // Closes the window and empties the count.
  void EndCount();

  GIACM* table_;
  InventoryCheck check_;
  QLabel* message_;
  QTabBar* tabs_;
  QComboBox* unknown_;
  QComboBox* sites_;
  QLineEdit* code_;
  QPushButton* pick_;
  QCheckBox* manual_;
  bool syncingTab_ = false;
  bool manualCount_ = false;  // manual counting chosen: the terminal is off
  bool written_ = false;      // the stock was adjusted: no more readings
};

// The menu command _MAGAVER.
void OpenMagaverWindow(QMdiArea* area);

}  // namespace warehouse

#endif  // ZUBO_WAREHOUSE_STOCK_MAGAVER_H_
