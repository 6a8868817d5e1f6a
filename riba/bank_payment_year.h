// Where the bank's payment of a receipt its return file names paid is
// written. The money came on the day the receipt fell due: its payment,
// with its journal entry, belongs to that day's year, whichever year's desk
// reads the file: a January collection read on a desk still in the old year
// goes into the new year, a December collection read on the new year's desk
// into the old year, dated its day; never into a year before its
// document's. Later money of the same receipt (what it kept as collected
// twice, written when the invoice owes it again) follows it there
// (documents/lines/bank_collection.h).
//
// A year that cannot take it is asked about, as a payment at the counter
// is, before anything is written: a year not in the data folder (a later
// one not made yet, an earlier one no longer there: Yes keeps the payment
// in the working year, No the default), books printed past its day
// (accounts/payment_entry_date.h: the first day after the print offered as
// its registration date, or, that day being in another year, the clerk
// told), a day outside the year that keeps it (its nearest day offered).
// The payment's date is never moved unasked, and a file with a payment not
// answered is not recorded at all.
#ifndef ZUBO_RIBA_BANK_PAYMENT_YEAR_H_
#define ZUBO_RIBA_BANK_PAYMENT_YEAR_H_

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/rt/date.h"

namespace duedates {
class TODO;
}

namespace riba {

struct BankPaymentPlace {
  std::string year;    // whose documents take the payment, its entry with it; "" the working year
  rt::Date entryDate;  // the payment record's registration date
};

// The places of a return file's payments, each asked once: asked for every
// payment before the file's first write, they are then given as answered.
class BankPaymentPlaces {
 public:
  // The places of payments written from the desk of `workingYear`.
  explicit BankPaymentPlaces(std::string workingYear) : workingYear_(std::move(workingYear)) {}

  // Where the bank's payment of the receipt `todo` stands on (a record of
  // the agenda of `agendaYear`, "" the working year's; `receipt` names it as
  // the clerk knows it) goes; nullopt, the clerk told why, when it is not to
  // be written.
  std::optional<BankPaymentPlace> For(const duedates::TODO& todo, const std::string& agendaYear,
                                      const std::string& receipt);

 private:
  std::string workingYear_;
  std::map<std::string, std::optional<BankPaymentPlace>> answered_;
};

}  // namespace riba

#endif  // ZUBO_RIBA_BANK_PAYMENT_YEAR_H_
