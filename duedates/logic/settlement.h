// What settling a due date brings besides its closing: the payment of the
// document it belongs to, or a sales order ("BVO") made from the items to
// invoice attached to it. Prepared while the due date is locked, carried
// out after it has been written and unlocked.
//
// Contract:
// - A due date with items gives an order for the due date's subject, one
//   line per item (extension rows copied under the order's own keys), the
//   items' taxable total as its amount; the items stay where they are.
//   The protocol and the order number are both taken before anything is
//   written: when either counter fails the protocol taken is given back,
//   the user is told to make the order by hand and nothing is written.
// - A due date without items, of a document (N_PROT) and with an amount
//   above zero, pays that document, found in the year it belongs to
//   (due_document.h): the payment goes through PAGFAT (payment_service.h)
//   into the working year's documents (or the year chosen for it,
//   `paymentYear`, whole: record, protocol and journal entry) with the
//   document's group, number and date, a payment of its own beside the earlier ones, which alone turns a
//   credit note's amount negative. The document is held (5 s) from before
//   its number and date are read again until its payment is written, as its
//   own payment holds it, so that the payment names them as they stand: one
//   held by another workstation, deleted meanwhile, or no longer found with
//   the number or date its due date names is told and nothing is paid. The
//   document is then settled by what covers it (SettleDocument: an invoice
//   by its payments and credit notes together, as a payment typed on it). A
//   bank receipt paid this way is marked "V". The payment's year is not asked
//   here: the agenda's editor asks it before the due date is settled
//   (memo_editor.h), and a bank's return file writes each payment into the
//   year its receipt fell due in (riba/bank_payment_year.h).
// - Order lines are numbered by a plain integer, as many as the items
//   (the items' row numbers have five places).
#ifndef ZUBO_DUEDATES_LOGIC_SETTLEMENT_H_
#define ZUBO_DUEDATES_LOGIC_SETTLEMENT_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "duedates/core/payment_service.h"
#include "platform/db/dbserver.h"
#include "platform/rt/date.h"

namespace duedates {

class TODO;

// One item row and its extension row, field by field.
struct ItemCopy {
  std::vector<std::pair<std::string, db::Value>> fields;
  std::vector<std::pair<std::string, db::Value>> extension;  // empty: none
};

struct SettlementPlan {
  enum class Kind { kNothing, kPayment, kOrder };
  Kind kind = Kind::kNothing;
  double amount = 0;  // the settled amount
  std::string side;   // letters 2 and 3 of the due date's CAUSALE
  std::string kindLetter;
  std::string protocol;  // N_PROT
  std::string number;    // NDOC: with the protocol and the date, names the document
  rt::Date documentDate;  // DATADOC
  std::vector<ItemCopy> items;
  double taxable = 0;
  double vat = 0;
  std::string codpag;
  double sconto = 0;
  bool rbokSettledByHand = false;
};

// Net amount of an item row (price less its discount, times the quantity),
// to the cent.
double ItemNet(double price, double quantity, std::string_view discount);

// `todo` stands on the locked due date; `subject`, `shownAmount` and
// `shownCategory` are what the editor shows.
SettlementPlan PrepareSettlement(TODO& todo, std::string_view subject, double shownAmount,
                                 std::string_view shownCategory);

// Writes the payment or the order in the tables of `folder` (the due
// date's year folder). False when something to write was not written (the
// user was told); a document held by another workstation is told and is no
// failure. `paid`, when given, tells whether the payment was registered
// (false for a plan that pays nothing), whatever became of its document.
// `ownPayment`, when given, is told the payment's record (PaymentLink) as
// soon as it is written, before its document is settled: the settled due
// date names it as its own. `paymentYear`: the year the payment goes into
// (duedates/core/payment_year.h: the later year DocumentPaymentYear asked it
// into, or the year a bank's collection fell due in); "": the working
// year's documents. `entryDate`: the registration date agreed for
// the payment's entry (SettlementEntryDate); empty: the payment's date.
bool CarryOutSettlement(const SettlementPlan& plan, std::string_view subject, const rt::Date& paymentDate,
                        bool accounting, const rt::Date& today, const std::string& folder, bool* paid = nullptr,
                        const std::function<void(const std::string&)>& ownPayment = {},
                        const std::string& paymentYear = {}, const rt::Date& entryDate = {});

// Whether the document `plan` pays is free to be paid now: false, the
// clerk told who holds it as the payment would tell him, when another
// window or workstation holds it. Asked before the due date is written
// settled, so that a payment refused for its document's hold leaves the
// due date's record as it was; the hold is let go at once, the payment
// takes it again. True for a plan that pays nothing.
bool PaidDocumentFree(const SettlementPlan& plan);

// The registration date of the journal entry proposed for the payment that
// settling the due date `todo` with `paymentDate` writes, asked before the
// due date is written (accounts/payment_entry_date.h): the payment's year
// is `paymentYear`, or its document's when later, else the working year's.
// nullopt, the clerk told, when nothing is to be written.
std::optional<rt::Date> SettlementEntryDate(const TODO& todo, const rt::Date& paymentDate,
                                            const std::string& paymentYear);

// The payments of the document `plan` pays, as they stand now: read before
// carrying the payment out and again afterwards, they tell whether the
// payment was written. nullopt when the plan pays nothing or no payment
// group query is registered.
std::optional<PaymentGroupState> PaymentGroupOf(const SettlementPlan& plan);

// The document `plan` pays settled by what covers it now (SettleDueDocument).
bool SettlePlanDocument(const SettlementPlan& plan, const rt::Date& date);

}  // namespace duedates

#endif  // ZUBO_DUEDATES_LOGIC_SETTLEMENT_H_
