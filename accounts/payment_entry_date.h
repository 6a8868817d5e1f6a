// The date a payment's journal entry is proposed on, checked before the
// payment is written.
//
// A payment's entry is proposed, after the payment is stored, under the
// first reason whose template names the payment's subject (the reason the
// entry form applies), dated the payment's date within the year the payment
// is written in; the entry's save refuses a date on or before the day the
// register of that reason is printed to definitively. Every road that
// writes a payment and proposes its entry asks here first, so that no
// payment is stored with an entry the program would then refuse.
#ifndef ZUBO_ACCOUNTS_PAYMENT_ENTRY_DATE_H_
#define ZUBO_ACCOUNTS_PAYMENT_ENTRY_DATE_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/rt/date.h"

namespace accounts {

// The key of the template lines that name a document's customer or
// supplier: kind ("C" for a payment, blank otherwise), the side the
// subject's line has, the beginning of the account (the side's master).
std::string DocumentKey(std::string_view causale, std::string_view sideMaster);

// The master account of a document's subject: the customers' for a sale
// (second letter of the causale "V"), the suppliers' otherwise; trailing
// blanks off.
std::string SideMaster(std::string_view causale);

// The register whose definitive print a payment's entry is checked against:
// the type of the first reason offered for the payment `causale` ("P" + side
// + kind) in the reasons of `folder` ("" the working year's); "" when none is.
std::string PaymentEntryType(std::string_view causale, const std::string& folder);

// The registration date of the entry proposed for a payment of `causale`
// dated `date`, written into the year `year` whose tables are in `folder`:
// the registration date EntryDateAfterPrint agrees for the register of the
// reason the payment's entry is proposed under (PaymentEntryType).
std::optional<rt::Date> PaymentEntryDate(std::string_view causale, const std::string& folder, int year,
                                         const rt::Date& date);

// The registration date of a payment's entry posted in the register `type`
// ("G", "V", "A", "E"; the journal book always counts) and dated `date`,
// in the year `year` whose tables are in `folder`: `date` itself when the
// register is not printed up to it (the day the entry form dates the entry
// on: `date` brought inside the year, as the form brings it). Otherwise the
// clerk is told so, told the date the payment and its entry will carry, and
// offered the first day after the print as their registration date (Yes
// the default); on No, nullopt and nothing is to be written. When that day
// falls outside the year (the register printed to 31 December), the clerk
// is told that the payment cannot be written in that year: nullopt.
std::optional<rt::Date> EntryDateAfterPrint(std::string_view type, const std::string& folder, int year,
                                            const rt::Date& date);

}  // namespace accounts

#endif  // ZUBO_ACCOUNTS_PAYMENT_ENTRY_DATE_H_
