// The payment of a document (PAGFAT) as the due dates reach it: the document
// form registers its implementation at start-up; settling a due date of a
// document calls it. Until one is registered no payment is recorded and the
// settlement tells the user so: nothing pretends a payment was made.
#ifndef ZUBO_DUEDATES_CORE_PAYMENT_SERVICE_H_
#define ZUBO_DUEDATES_CORE_PAYMENT_SERVICE_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/rt/date.h"

namespace duedates {

// A document found in the documents (MOVIDOC) of its year.
struct DocumentRef {
  std::string year;      // whose documents hold it
  uint32_t recno = 0;
  std::string protocol;  // NUMPROT
  std::string identity;  // IDENTIPROT
  std::string number;    // NUMDOC
  rt::Date date;         // DATADOC
};

// The arguments PAGFAT takes, the document table aside. The payment goes
// into the documents of `paymentYear` (the working year's when none is
// chosen), or of the document's year when that is later; it counts for the
// document of `year` with that protocol, number and date.
struct PaymentRequest {
  std::string side;      // "V" sale, "A" purchase
  std::string kind;      // "F" invoice, "N" credit note ...
  std::string subject;
  double amount = 0;     // as settled, positive: PAGFAT turns a credit note's negative
  rt::Date date;         // payment date
  std::string protocol;  // the document's NUMPROT
  std::string identity;  // its IDENTIPROT
  std::string number;    // NUMDOC; "" when the document was not found
  rt::Date documentDate;
  std::string year;      // the year whose documents hold the document; "": the working year
  // The year of the payment's date where it goes (duedates/core/
  // payment_year.h: a later year the clerk chose, or the year a bank's
  // collection fell due in); "": the working year, or the document's when
  // that is later.
  std::string paymentYear;
  bool accounting = false;
  // The registration date the clerk already agreed for the payment's entry
  // (accounts/payment_entry_date.h); empty: the payment's date.
  rt::Date entryDate{};
  // Told the payment's record (PaymentLink) once it is written, before
  // anything follows it: the due date it settles names it as its own.
  std::function<void(const std::string& payment)> written{};
};

// Returns the amount registered.
using PaymentService = std::function<double(const PaymentRequest&)>;

void SetPaymentService(PaymentService service);
// nullopt when no service is registered.
std::optional<double> PAGFAT(const PaymentRequest& request);

// What a document's payment group holds on disk: how many payments and their
// sum. Read before and after a payment, it tells whether the payment was
// written (a new payment adds one, a corrected one changes the sum).
struct PaymentGroupState {
  int count = 0;
  double total = 0;
};

// The payments PAGFAT finds for the document of `request` (its protocol,
// group, number, date and year): registered by the document form beside the
// payment service.
using PaymentGroupQuery = std::function<PaymentGroupState(const PaymentRequest& request)>;

void SetPaymentGroupQuery(PaymentGroupQuery query);
// nullopt when no query is registered.
std::optional<PaymentGroupState> PaymentGroup(const PaymentRequest& request);

// After a due date's payment, or a due date given back by the bank: the
// document `document` settled by what covers it now (an invoice closed when
// its payments and credit notes reach what falls due of it); no settled due
// date opens again, and the open ones follow what covers it (its credit
// notes, what its payments cover beyond the settled ones). Registered by the document
// form beside the payment service; false when the document could not be
// updated (the user was told).
using DocumentSettlement = std::function<bool(const DocumentRef& document, const rt::Date& date)>;

void SetDocumentSettlement(DocumentSettlement settle);
// True when none is registered: there is nothing to settle by.
bool SettleDocument(const DocumentRef& document, const rt::Date& date);

}  // namespace duedates

#endif  // ZUBO_DUEDATES_CORE_PAYMENT_SERVICE_H_
