// The date a payment's or a document's journal entry is proposed on,
// checked before the payment or the document is written.
//
// An entry is proposed, after its payment or document is stored, under one
// of the reasons whose template names the subject (the entry form offers
// them all, the first applied), dated the record's registration date within
// the year it is written in; the entry's save refuses a date on or before
// the day the register of the reason chosen is printed to definitively.
// Every road that writes a payment or a document and proposes its entry
// asks here first, so that nothing is stored with an entry the program
// would then refuse, whichever of those reasons the clerk picks.
#ifndef ZUBO_ACCOUNTS_PAYMENT_ENTRY_DATE_H_
#define ZUBO_ACCOUNTS_PAYMENT_ENTRY_DATE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The reasons whose template has the line that names the customer or
// supplier of a document (or payment) of `causale`, in the reasons of
// `folder` ("" the working year's): those its entry proposal offers. None:
// its entry cannot be proposed.
std::vector<std::string> ReasonsOffered(std::string_view causale, const std::string& folder);
// What the clerk is told, after the list of documents out of the books and
// how they enter them, of those among them of `causale` that no reason
// offers to register (`documents`, one a line as the list names them):
// where such a reason is made and the line it needs. "" when none.
std::string MissingReasonWords(std::string_view causale, const std::vector<std::string>& documents);

// The day up to which the books an entry of `causale` (a payment's "P" +
// side + kind, or a document's) may be posted into are closed
// (settings::EntriesClosedTo: printed definitively, or a VAT register's
// period summarised): the latest among the registers of every reason
// offered for it in the reasons of `folder` ("" the working year's), the
// journal book's when none is offered. Empty when nothing is printed.
rt::Date EntryPrintedTo(std::string_view causale, const std::string& folder);

// The registration date of the entry proposed for a payment of `causale`
// dated `date`, written into the year `year` whose tables are in `folder`:
// `date` itself when it is a day of `year` the register is not printed up
// to. A date outside the year (a payment the clerk kept in another year than
// its date's) is never moved unasked: the clerk is asked (No the default)
// whether the payment and its entry are registered on the year's nearest
// day; on No, nullopt and nothing is to be written. A day printed to
// (`date` brought inside the year): the clerk is told so, told the date the
// payment and its entry will carry (the payment record is the entry's
// header), and offered the first day after the print as their registration
// date (Yes the default); on No, nullopt and nothing is to be written. When
// that day falls outside the year (the register printed to 31 December),
// the clerk is told that the payment cannot be written in that year:
// nullopt.
std::optional<rt::Date> PaymentEntryDate(std::string_view causale, const std::string& folder, int year,
                                         const rt::Date& date);

// The same for a payment whose entry is stored, posted in the register
// `type` ("G", "V", "A", "E"; the journal book always counts) of the reason
// it holds.
std::optional<rt::Date> EntryDateAfterPrint(std::string_view type, const std::string& folder, int year,
                                            const rt::Date& date);

// The same for a new document of `causale` whose entry will be proposed,
// registered on `date` (its DATAPROT): the first day after the print is
// offered as the document's registration date, the document keeping its
// own date (DATADOC). Told in the document's words; nullopt, the clerk
// told, when nothing is to be written (No, or the register printed to 31
// December).
std::optional<rt::Date> DocumentEntryDate(std::string_view causale, const std::string& folder, int year,
                                          const rt::Date& date);

// The registration date of the entry proposed for a document already
// stored, whose save finds the day `date` inside the books printed
// definitively up to `printed` (another workstation printed them while the
// proposal was open): `date` itself when it is not. Otherwise the clerk is
// asked, in the words of the questions above, whether the entry and the
// document's registration date move to the first day after the print (the
// document keeping its own date); nullopt, nothing to write, on No (the
// clerk told that the document is not in the books and how to put it
// there, unless `declined` leaves that to the caller, who names it among
// others) or when that day leaves the year `year` (told).
enum class DeclinedTold { kHere, kByCaller };
std::optional<rt::Date> StoredEntryDateAfterPrint(const rt::Date& printed, int year, const rt::Date& date,
                                                  DeclinedTold declined = DeclinedTold::kHere);

// The same for the first entry of a payment already stored, which stands
// with its payment or not at all: asked as a new payment is asked above;
// on No, or when the day after the print leaves the year, nullopt and
// nothing told here: `takenBack` holds the words, naming the print, the
// clerk is told once the caller has taken the payment back.
std::optional<rt::Date> StoredPaymentEntryDateAfterPrint(const rt::Date& printed, int year, const rt::Date& date,
                                                         std::string* takenBack);

}  // namespace accounts

#endif  // ZUBO_ACCOUNTS_PAYMENT_ENTRY_DATE_H_
