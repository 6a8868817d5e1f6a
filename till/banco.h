// BANCO: the till window ("Vendita per corrispettivi"). It shows one
// operator's open sale in a line browser beside a keypad, takes item codes
// typed or scanned into its code edit, and closes the sale. Every rule runs
// in BancoSale; the window forwards its controls there and redraws from its
// state after each call.
//
// Keys: F1 help, F2 the item list, F4 leave the till, F5 close the sale,
// F6 remove the current line; Return in the code edit adds the code.
#ifndef ZUBO_TILL_BANCO_H_
#define ZUBO_TILL_BANCO_H_

#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>

#include "items/core/picker.h"
#include "till/banco_logic.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QMdiArea;
class QPushButton;

namespace gui {
class DataBrowser;
}

namespace till {

// What the till opens in other subsystems; a missing one leaves its button
// disabled.
struct TillServices {
  // The item list picking for the till.
  std::function<void(QWidget* owner, items::ItemReceiver& receiver)> pickItem;
  // The quick item dialog for a code no item has.
  std::function<void(QWidget* owner, const std::string& code, double qty)> newItem;
  // The out-of-warehouse line dialog; nullopt when abandoned.
  std::function<std::optional<OutOfWarehouseLine>(QWidget* owner, const std::string& vatCode)> outOfWarehouse;
};

void SetTillServices(TillServices services);
const TillServices& CurrentTillServices();

class BANCO : public QWidget, public items::ItemReceiver {
  Q_OBJECT

 public:
  // `tillOperator` empty opens a new till; otherwise the operator's
  // unfinished sale in recovery mode.
  explicit BANCO(const std::string& tillOperator, QWidget* parent = nullptr, BancoSale::Hooks hooks = {});
  ~BANCO() override;

  BancoSale& Sale() { return *sale_; }
  bool Closed() const { return sale_->Closed(); }
  QLineEdit* CCODICE() const { return code_; }
  QLineEdit* CIMPORTO() const { return amount_; }
  QComboBox* CBCLI() const { return customer_; }
  QComboBox* CBPAG() const { return payment_; }
  gui::DataBrowser* Browser() const { return browser_; }
  QPushButton* Button(const std::string& name) const;

  // The button commands.
  void AGGIUNGI();
  void RIMUOVI();
  void FUORIMAG();
  void READBC();
  void CREDITI();
  void STAMPA();
  void INCASSA();
  void ABBANDONA();
  void AIUTO();

  bool SALVARIGA(items::ITEMS& item, const items::RowRequest& row) override;
  // Shows the sale's state: caption, total, boxes, buttons, lines.
  void Redraw();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void AddCode();
  void Calc(const std::string& key);
  KeypadCursor Cursor() const;
  void FillCombo(QComboBox* box, const std::vector<std::string>& entries, const std::string& current);

  std::unique_ptr<BancoSale> sale_;
  QLineEdit* amount_ = nullptr;
  QLineEdit* code_ = nullptr;
  QGroupBox* customerGroup_ = nullptr;
  QComboBox* customer_ = nullptr;
  QComboBox* payment_ = nullptr;
  gui::DataBrowser* browser_ = nullptr;
  std::map<std::string, QPushButton*> buttons_;
  bool redrawing_ = false;
  bool adding_ = false;
  bool leaving_ = false;
};

// The till command: the tills of the operators whose sale was left open
// (once per run), else one new till, in the main window's area.
void OpenTills(QMdiArea* area);

}  // namespace till

#endif  // ZUBO_TILL_BANCO_H_
