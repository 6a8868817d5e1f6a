// ANAECO: the commercial conditions of one customer or supplier, opened
// from the subject's card over the card's ANAGRAFI (positioned and held by
// the card): payment, VAT regime and split payment, carrier, collection
// charge, price list and discount, compact invoice, discount group, bank
// coordinates (nine IBAN boxes, BIC, bank chosen or typed by ABI and CAB),
// e-invoice channel, and the
// subject's discount rows with their editor (MODIFICA).
//
// Contract: SALVA tests the IBAN, refuses a payment that is no invoice
// payment term and an IBAN that disagrees with the ABI and CAB (an IBAN
// alone fills them), asks about a missing e-invoice code or PEC, then writes
// what it changed of the record under its lock (kept for the card) and
// closes; a condition another workstation changed meanwhile another way is
// told and shown as stored, nothing written; any refusal keeps
// the dialog open with what was typed. Rights "A" and "V" only see.
#ifndef ZUBO_PRICING_WINDOW_ANAECO_H_
#define ZUBO_PRICING_WINDOW_ANAECO_H_

#include <array>
#include <memory>
#include <string>

#include "platform/gui/data_browser.h"
#include "pricing/anaeco_logic.h"
#include "registry/anagrafi.h"
#include "ui/detail_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pricing {

class ANAECO : public ui::DetailDialog {
  Q_OBJECT

 public:
  ANAECO(QWidget* owner, registry::ANAGRAFI& subject);

  // The values the controls hold.
  Conditions Values() const;
  std::array<std::string, 9> IbanBoxes() const;

  void MODIFICA();
  void GFATEL(int position);
  void SELBANK();
  void OKBANK(const std::string& abi, const std::string& des, const std::string& cab, const std::string& agency);
  // The last IBAN box was left: test it and look the bank up.
  void LastIbanBoxLeft();

  QLineEdit* Iban(int n) const { return iban_[n]; }
  QComboBox* Channel() const { return channel_; }
  QLineEdit* Code() const { return code_; }
  QLineEdit* Pec() const { return pec_; }
  QComboBox* Payment() const { return payment_; }
  QComboBox* Charge() const { return charge_; }
  QComboBox* Group() const { return group_; }
  QComboBox* PriceList() const { return listino_; }
  gui::DataBrowser* Rows() const { return rows_; }
  TSCONTI* RowTable() const { return rowTable_.get(); }
  QLineEdit* Abi() const { return abi_; }

 protected:
  bool Save() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Fills the controls with `c`.
  void ShowConditions(const Conditions& c);
  void BranchTyped();
  void OnIbanEdited(int n);
  int LastBox() const;

  registry::ANAGRAFI& subject_;
  bool customer_;
  std::string rights_;
  std::string country_;
  std::array<QLineEdit*, 9> iban_;
  QLineEdit* bic_;
  QLineEdit* abi_;
  QLineEdit* des_;
  QLineEdit* cab_;
  QLineEdit* agency_;
  QPushButton* selBank_;
  std::string shownAbi_, shownCab_;  // the branch whose name is shown
  QComboBox* channel_;
  QLabel* codeLabel_;
  QLineEdit* code_;
  QLabel* pecLabel_;
  QLineEdit* pec_;
  QComboBox* carrier_;
  QComboBox* charge_;
  QComboBox* vat_;
  QCheckBox* splitPayment_;
  QComboBox* payment_;
  QComboBox* listino_;
  QLineEdit* sconto_;
  QCheckBox* compact_;
  QComboBox* group_;
  std::unique_ptr<TSCONTI> rowTable_;
  gui::DataBrowser* rows_ = nullptr;
  ConditionsBase base_;  // the stored conditions as loaded or last saved
};

// What the subject's card calls: the dialog, modal over the card.
void OpenAnaeco(QWidget* owner, registry::ANAGRAFI& subject);

}  // namespace pricing

#endif  // ZUBO_PRICING_WINDOW_ANAECO_H_
