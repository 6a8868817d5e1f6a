// The customer credits of counter sales, without widgets: the debtors, the
// list of a period for one customer or all, and the collection of a
// customer's credit (CREDITI's logic).
//
// Contract:
// - The list reads CRECORR in tag "CLI" (a customer) or "DATA" (all) with
//   both days of the period included; an empty from date sets no lower
//   bound, an empty to date selects nothing.
// - A sale is a run of lines with the same customer, day and time; each
//   sale gets a heading row and a total row; amounts are PREZZO x QTA x
//   (100 - NSCONTO) / 100, summed unrounded.
// - Collecting deletes the listed customer's lines of the listed period
//   only when every one of them could be locked; otherwise nothing is
//   deleted and the user is told.
#ifndef ZUBO_TILL_CREDITI_LOGIC_H_
#define ZUBO_TILL_CREDITI_LOGIC_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/date.h"
#include "till/crecorr.h"

namespace till {

// The credits window's no-customer entry (8 blanks and 13 hyphens).
inline constexpr std::string_view kNoDebtor = "        -------------";

struct CreditRow {
  std::string code, description, qty, price, discount, amount;
  friend bool operator==(const CreditRow&, const CreditRow&) = default;
};

class CreditsList {
 public:
  // `table` null: the credits of the working year.
  explicit CreditsList(std::unique_ptr<CRECORR> table = nullptr);

  CRECORR& Table() { return *table_; }
  bool IsOpen() const { return table_ && table_->IsOpen(); }
  // BOX_DEBI: the no-customer entry, then each customer once, as stored.
  const std::vector<std::string>& Debtors() const { return debtors_; }
  // The opening's period: the oldest credit (or 1 January of the working
  // year for an empty table) to `today`.
  const rt::Date& From() const { return from_; }
  const rt::Date& To() const { return to_; }
  bool CanPrint() const { return canPrint_; }
  bool CanCollect() const { return canCollect_; }
  const std::string& Customer() const { return customer_; }
  const std::vector<CreditRow>& Rows() const { return rows_; }
  double Total() const { return total_; }
  // Rebuilds the list; false when the three values are those listed.
  bool LISTACRE(const rt::Date& from, const rt::Date& to, std::string_view customer);
  // "Intero": from the first credit of the listed selection to `today`.
  void TUTTEDATE(const rt::Date& today);
  // Collects the listed customer's credit after asking; the list is then
  // rebuilt for every customer up to `today`.
  void INCASSA(const rt::Date& today);
  // The table scoped to what is listed, on its first record (for the print).
  void ScopeToListed();
  bool CustomerListed() const { return customer_ != kNoDebtor; }

 private:
  void Scope(const rt::Date& from, const rt::Date& to, std::string_view customer);

  std::unique_ptr<CRECORR> table_;
  std::vector<std::string> debtors_;
  rt::Date from_, to_;
  std::string customer_;
  bool listed_ = false;
  bool canPrint_ = true;
  bool canCollect_ = false;
  std::vector<CreditRow> rows_;
  double total_ = 0;
};

double CreditAmount(const CRECORR& line);

}  // namespace till

#endif  // ZUBO_TILL_CREDITI_LOGIC_H_
