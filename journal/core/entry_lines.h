// EntryLines: the lines of one journal entry while it is edited, and the
// rules every change of a line follows (account lookup, side, amounts, VAT),
// with the totals and the balance at the foot of the form. No widgets: the
// entry form's grid shows these lines and forwards each edit here.
//
// Contract:
// - Each form owns its own EntryLines: two entries open at once never see
//   each other's lines.
// - A removed line keeps its place, flagged, so that the save can delete
//   its stored record; Visible() lists the lines the grid shows.
// - The VAT posting line of the entry is kept apart (Vat()): Recalculate()
//   sets its amounts from the VAT of the lines whose VAT is deductible ("S").
// - An entry balances when |balance| <= 0.001 (Balanced()); a reason of type
//   "E" leaves the VAT out of the balance, out of every line and off the
//   VAT line.
// - Lookups and pickers come from LineServices, so that the rules run
//   headless; a picker closed without a choice answers nullopt.
#ifndef ZUBO_JOURNAL_CORE_ENTRY_LINES_H_
#define ZUBO_JOURNAL_CORE_ENTRY_LINES_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace journal {

struct Account {
  std::string code;         // 11 characters for an account; 2 or 5 for a master or sub-master
  std::string description;  // DES_SUBCON (or the master's / sub-master's text)
};

struct VatCode {
  std::string code;
  double rate = 0;          // whole percent as the lines keep it
  std::string deductible;   // "S", "N" or blank
};

struct Line {
  std::string conto;
  std::string da = "D";
  std::string descon;
  double dare = 0;
  double avere = 0;
  std::string codIva;
  double aliva = 0;
  double iva = 0;
  std::string ivaDet;
  std::string tipoc;   // the kind the line came with (stored line or template)
  std::string cdes;    // the line's own description; "" leaves the stored one
  uint32_t nrec = 0;   // record of the stored line; 0 for a line not stored yet
  bool removed = false;
};

struct VatLine {
  uint32_t nrec = 0;  // record of the stored VAT line, 0 when none
  std::string kind;   // "A", "V", "P", "O", "S"; empty: the entry has no VAT line
  std::string conto;
  std::string descon;
  std::string da;
  double dare = 0;
  double avere = 0;
};

struct Totals {
  double dare = 0;
  double avere = 0;
  double iva = 0;      // signed: debit-side VAT minus credit-side VAT
  double balance = 0;  // signed
  std::string side;    // "Dare", "Avere" or "" when balanced
  bool dueDatesButton = false;
  bool Balanced() const;
};

struct LineServices {
  // The account of a complete 11-character code; nullopt when the chart has none.
  std::function<std::optional<Account>(const std::string& code)> findAccount;
  // The node of the picker's tree for a code that is not complete ("" the root).
  std::function<std::string(const std::string& code)> accountNode;
  // The account picker opened on a node; nullopt when closed without a choice.
  std::function<std::optional<Account>(const std::string& node)> pickAccount;
  // The VAT code exactly as stored; nullopt when the VAT table has none.
  std::function<std::optional<VatCode>(const std::string& code)> findVat;
  // The VAT code picker; nullopt when closed without a choice.
  std::function<std::optional<VatCode>(const std::string& typed)> pickVat;
};

// VAT of an amount at a rate: contained in it for a non-deductible code
// ("N"), on top of it otherwise; two decimals.
double LineVat(double amount, double rate, std::string_view deductible);

class EntryLines {
 public:
  explicit EntryLines(LineServices services = {}) : services_(std::move(services)) {}

  void SetReasonType(std::string type) { reasonType_ = std::move(type); }
  const std::string& ReasonType() const { return reasonType_; }

  // Every line, removed ones included, in the order they were added.
  const std::vector<Line>& All() const { return lines_; }
  Line& At(int index) { return lines_.at(static_cast<size_t>(index)); }
  const Line& At(int index) const { return lines_.at(static_cast<size_t>(index)); }
  // The indexes of the lines not removed, in order.
  std::vector<int> Visible() const;

  int Append(Line line);
  void Remove(int index);
  // Removes every line (a rebuild after a change of reason).
  void RemoveAll();

  VatLine& Vat() { return vat_; }
  const VatLine& Vat() const { return vat_; }

  // The account typed on a line: a complete code of the chart takes its
  // description; anything else opens the picker (on the master or
  // sub-master node typed, when it exists) and takes its choice, blank when
  // it is closed without one. Returns the code stored.
  std::string SetAccount(int index, std::string_view typed);
  // "A" (any case) makes the line a credit line, anything else a debit one:
  // the amount moves to the new side and the VAT code is cleared.
  void SetSide(int index, std::string_view typed);
  // An amount typed in the debit ('D') or credit ('A') column: kept when the
  // column is the line's side, else replaced by 0; the line's VAT follows.
  void SetAmount(int index, char column, double amount);
  // A VAT code typed on a line: looked up (the picker when the table has
  // none), then rate, flag and VAT of the line follow. Returns the code stored.
  std::string SetVatCode(int index, std::string_view typed);
  void SetVat(int index, double amount);

  // Totals, balance and side; clears an amount left on the wrong side of a
  // line and sets the VAT line's amounts from the VAT total.
  Totals Recalculate();

 private:
  bool NoVat() const { return reasonType_ == "E"; }

  LineServices services_;
  std::string reasonType_;
  std::vector<Line> lines_;
  VatLine vat_;
};

}  // namespace journal

#endif  // ZUBO_JOURNAL_CORE_ENTRY_LINES_H_
