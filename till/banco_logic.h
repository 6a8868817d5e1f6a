// BancoSale: one till's open counter sale, without widgets. It holds what
// the till window shows (operator, customer and payment boxes, the line
// list, the running total, which buttons act) and does every table write
// of the till: reserving the operator, adding, changing and removing lines
// with their stock, the keypad, and closing the sale into the archive.
// The window forwards its controls here and redraws from the state after
// each call.
//
// Contract:
// - Lines live in S_VCORR (the workstation's open sales) from the moment
//   they are entered; the line list mirrors them with the values the
//   running total is computed from. A removed line stays in the list
//   marked "Z" until the sale ends.
// - An item's stock (GIACENZA, VALORE, and its per-site row) moves when a
//   line is added, changed or removed, under the item's record lock; when
//   the lock (or the per-site row) cannot be had nothing moves, the line
//   keeps its old value and the user is told who holds the item. A move in
//   a year whose next year exists notes the word about that year's opening
//   stock (next_year_stock.h), told once the sale is closed or left empty.
// - Closing draws the sale number under the counter's lock; when it cannot
//   be drawn nothing is written and the sale stays open. The composition
//   number of a complex item is drawn under the archive's file lock.
// - Divisions never divide by zero: the keypad's "/" by an empty or zero
//   entry writes nothing, and a sale without goods shares no deduction.
// - The running total is recomputed after every change of the sale and is
//   what the sale closes at: the lines' amounts as ShareSale books them.
// - Messages go through the message sink; nothing here names a window.
#ifndef ZUBO_TILL_BANCO_LOGIC_H_
#define ZUBO_TILL_BANCO_LOGIC_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "items/core/items.h"
#include "platform/rt/date.h"
#include "till/s_vcorr.h"
#include "till/sale_amounts.h"

namespace till {

// The till's no-customer entry (8 blanks, 13 dashes, 9 blanks).
inline constexpr std::string_view kNoCustomer = "        -------------         ";
inline constexpr std::string_view kCash = "CONTANTI";
inline constexpr std::string_view kCredit = "CREDITO";
inline constexpr std::string_view kOperatorCaption = " Operatore ";
inline constexpr std::string_view kCustomerCaption = " Cliente ";
// Sales from this total up need the buyer's tax code.
inline constexpr double kTaxCodeThreshold = 3600;

// One open line: {code, quantity, stock, price, discount %, record, mark}.
struct SaleLine {
  std::string code;
  double qty = 0;
  double stock = 0;
  double price = 0;
  double discount = 0;
  uint32_t recno = 0;
  std::string mark;  // "", "Y" return, "S" total discount, "U" deduction, "Z" removed
};

struct Discount {
  std::string text;
  double number = 0;
};

// What the out-of-warehouse dialog hands back when confirmed.
struct OutOfWarehouseLine {
  std::string description;
  std::string unit;
  double qty = 0;
  double price = 0;
  std::string discount;
  std::string vatCode;
  double vatRate = 0;
  std::string kind = "P";  // "I" when its "Articolo" box is checked
};

struct Buyer {
  std::string name;
  std::string cf;
};

// Which controls act, as the window shows them.
struct TillControls {
  bool rimuovi = false;
  bool stampa = false;
  bool incassa = false;
  bool abbandona = true;
  bool aggiungi = true;
  bool readbc = true;
  bool ccodice = true;
  bool fuorimag = true;
  bool cbcli = true;
  bool browserEditable = true;
};

// The browser's current cell, for the keypad: column 1 description, 2
// quantity, 3 price, 4 discount; recno 0 when the table is at its end.
struct KeypadCursor {
  uint32_t recno = 0;
  int column = 1;
  std::string cellText;
};

class BancoSale {
 public:
  struct Hooks {
    // A code no item has, with [Term] AutoIt "1": the quick item dialog.
    std::function<void(std::string_view code, double qty)> newItem;
    // The buyer dialog of a sale of 3600 or more; nullopt when abandoned.
    std::function<std::optional<Buyer>(const Buyer& preset)> askBuyer;
    // The clock: today and the time "hh:mm:ss".
    std::function<rt::Date()> today;
    std::function<std::string()> now;
  };

  // `tillOperator` empty: a new till takes a free operator (Closed() when
  // none is free, the clerk told why and where sellers are made); given:
  // the operator's unfinished sale, in recovery mode.
  BancoSale(std::string_view tillOperator, Hooks hooks);
  ~BancoSale();
  BancoSale(const BancoSale&) = delete;
  BancoSale& operator=(const BancoSale&) = delete;

  // ---- state shown by the window ----
  bool Closed() const { return closed_; }
  bool TableOpen() const;
  S_VCORR& Table() { return *table_; }
  const std::string& TillOperator() const { return operator_; }  // 15 characters
  const std::string& GroupCaption() const { return groupCaption_; }
  // The entries of the customer box: operators in operator mode, else customers.
  const std::vector<std::string>& CustomerBoxEntries() const;
  const std::string& CustomerText() const { return cbcli_; }
  const std::vector<std::string>& PaymentEntries() const { return payments_; }
  const std::string& PaymentText() const { return cbpag_; }
  const std::vector<SaleLine>& Lines() const { return lines_; }
  const TillControls& Controls() const { return controls_; }
  bool OperatorMode() const { return groupCaption_ == kOperatorCaption; }
  bool Recovery() const { return recovery_; }
  double GoodsTotal() const { return goods_; }
  double DeductionsTotal() const { return deductions_; }
  double Amount() const { return amount_; }  // what CIMPORTO shows
  uint32_t NoPriceRecord() const { return noPrice_; }
  const std::string& PriceListField() const { return priceList_; }
  const Discount& CurrentDiscount() const { return discount_; }
  const rt::Date& SaleDate() const { return saleDate_; }
  // "[ <date> ore: hh:mm ]  Vendita per corrispettivi  operatore: NAME".
  std::string Caption() const;
  // The till's view of the operator's lines: tag NOV scoped to the name.
  void ScopeToLines();

  // ---- operator and customer (the customer box, the payment box) ----
  void SelectCustomerBox(std::string_view text);
  void SelectPayment(std::string_view text);
  void SELOPER(std::string_view code);
  void SETCCLI(std::string_view text);
  void SETSCON(const items::ITEMS& item);

  // ---- lines ----
  // The code is normalised by the caller (ITCODE); true unless refused.
  bool SALVARIGA(std::string_view code, double qty);
  bool SALVARIGA(items::ITEMS& item, double qty);
  // The browser's edits of a line's cells (value written, then handled).
  void EditQuantity(uint32_t recno, double qty);
  void EditPrice(uint32_t recno, double price);
  void EditDiscount(uint32_t recno, std::string_view text);
  void FUORIMAG(const OutOfWarehouseLine& line);
  // Removes the line of `recno` (the browser's current line).
  void RIMUOVI(uint32_t recno);

  // ---- keypad and totals ----
  // Key codes "0".."9", "10" comma, "11" +, "12" -, "13" *, "14" /, "15" =, "16" CL.
  void CALCT(std::string_view key, const KeypadCursor& cursor);
  void CALCAPP(std::string_view mark, uint32_t currentRecno);
  void RICALCOLA();
  void TESTSC();

  // ---- end of the sale and of the till ----
  // Closes the sale; false when nothing was written (the user was told).
  bool INCASSA();
  // Leaving the till: true when the window may close. With open lines it
  // asks, and on Yes closes the sale first.
  bool ABBANDONA();

 private:
  void NEWOP(std::string_view name);
  void TakeNewOperator();
  void LoadRecovery();
  bool AddLine(items::ITEMS& item, double qty);
  void M_QTA(uint32_t recno, double qty);
  void M_PREZZO(uint32_t recno, double price);
  void M_SCONTO(uint32_t recno, double percent);
  SaleLine* Entry(uint32_t recno);
  void RepriceLines();
  double ItemPrice(const items::ITEMS& item, std::string_view listField, double discountNumber) const;
  void ResetAfterClose();
  // A line as the sale's amounts take it; `rate` its VAT rate.
  static SaleAmountLine AmountLine(const SaleLine& l, double rate);
  // The total discount's amount for a percentage of the goods total.
  double TotalDiscountOf(double percent) const;
  void EnableAfterPrice();
  rt::Date Today() const;
  std::string Now() const;

  Hooks hooks_;
  std::unique_ptr<S_VCORR> table_;
  bool closed_ = false;
  bool recovery_ = false;
  std::string operator_;
  std::string groupCaption_;
  std::vector<std::string> operators_;
  std::vector<std::string> customers_;
  std::vector<std::string> payments_;
  std::string cbcli_;
  std::string cbpag_;
  std::string customerName_;
  std::string discountGroup_;
  std::string priceList_ = "Listino1";
  Discount discount_;
  rt::Date saleDate_;
  std::string newCodeMode_;
  std::vector<SaleLine> lines_;
  TillControls controls_;
  uint32_t noPrice_ = 0;
  double goods_ = 0;
  double deductions_ = 0;
  double amount_ = 0;
  // Keypad state.
  std::string acc_;
  std::string entry_;
  std::string pending_;
  int keypadColumn_ = 0;
};

// The operators whose sale was left unfinished, found by TESTCORR and taken
// by the till command once.
std::vector<std::string>& PendingOperators();

// The start-up check of the open-sale table: rebuilds its index, drops the
// reservation rows that hold no line, lists the operators with an
// unfinished sale and warns about them.
void TESTCORR();

}  // namespace till

#endif  // ZUBO_TILL_BANCO_LOGIC_H_
