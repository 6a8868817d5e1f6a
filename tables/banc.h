// BANC: the banks window, two tabs ("Aziendali" the firm's own banks,
// "Tutte" every bank) with search boxes by ABI, CAB, name and branch; it
// also serves other forms as a bank picker. BANCFORM: the card of one bank
// and, for a company bank, the firm's relationship with it (IBAN typed in
// nine boxes, account number, credit line, ledger account).
#ifndef ZUBO_TABLES_BANC_H_
#define ZUBO_TABLES_BANC_H_

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tables/core/banche_logic.h"
#include "ui/detail_dialog.h"
#include "ui/list_window.h"

class QLineEdit;
class QMdiArea;
class QPlainTextEdit;
class QTabBar;

namespace ui {
class VANTISSLE;
}

namespace tables {

class BANCFORM : public ui::DetailDialog {
  Q_OBJECT

 public:
  // mode 0 new bank, 1 one more relationship, 2 the selected bank, 3 the
  // selected bank made a company bank; `company`: the window shows its
  // company banks.
  BANCFORM(QWidget* owner, BANKT& table, int mode, bool company);

  // The IBAN of the relationship, read by the window after the card closed.
  const std::string& CODIBAN() const { return card_.codiban; }
  // The record the card wrote, 0 before a save: the table itself may have
  // been moved by the list it is shown in by the time the card is gone.
  uint32_t SavedRecNo() const { return savedRecNo_; }
  // A new bank (mode 0) starts from the branch an IBAN names: its ABI and
  // CAB filled in, the bank's name when another branch of it is known.
  void ProposeBranch(const std::string& abi, const std::string& cab);
  QLineEdit* CIBAN(int k) const { return iban_[static_cast<size_t>(k - 1)]; }
  QLineEdit* Edit(const char* name) const;
  ui::VANTISSLE* CCASTEL() const { return cast_; }

 protected:
  bool Save() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void IbanTyped(int k);
  void SETIBAN();
  void Gather();
  void Show();
  void SELCONTO();

  BANKT& table_;
  BankCard card_;
  uint32_t savedRecNo_ = 0;
  bool pronto_ = false;
  std::array<QLineEdit*, 9> iban_{};
  QLineEdit* bic_;
  QLineEdit* abi_;
  QLineEdit* des_;
  QLineEdit* cab_;
  QLineEdit* agenzia_;
  QLineEdit* cc_;
  QLineEdit* pdc_;
  ui::VANTISSLE* cast_;
  QPlainTextEdit* note_;
};

class BANC : public ui::ListWindow {
  Q_OBJECT

 public:
  // Picker mode: choosing a bank (its button, F5, Return or a double click
  // on the list, or saving a new bank with NUOVO) calls `okBank` with the
  // table on the chosen record (read it during the call), then closes the
  // window.
  using OkBank = std::function<void(const BANKT& chosen)>;
  explicit BANC(bool picker = false, OkBank okBank = {}, QWidget* parent = nullptr);

  BANKT& Table() const { return *table_; }
  // The branch a new bank of the picker starts from (the IBAN's).
  void ProposeBranch(std::string abi, std::string cab) {
    proposedAbi_ = std::move(abi);
    proposedCab_ = std::move(cab);
  }
  QTabBar* TBBANK() const { return tabs_; }
  QLineEdit* SearchBox(const std::string& name) const;

  void NUOVO() override { EDITFORM(0); }
  void MODIFICA() override { EDITFORM(2); }
  void METTILEVA();
  void ELISEL();
  void FILTRA();
  void EDITFORM(int mode);

 protected:
  bool RunOwnOperation(const std::string& name) override;
  bool Allowed(const std::string& name) const override;
  void OnFunctionKey(int n) override;
  bool OnSearch(const std::string& name, const QString& text) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void DELCOLCC(bool show);

  BANKT* table_;
  bool picker_;
  OkBank okBank_;
  QTabBar* tabs_;
  bool company_ = true;
  bool clearing_ = false;
  std::string proposedAbi_;
  std::string proposedCab_;
};

// The menu command _BANCHE: the window, modal over the main window.
void OpenBancheWindow(QMdiArea* area);

}  // namespace tables

#endif  // ZUBO_TABLES_BANC_H_
