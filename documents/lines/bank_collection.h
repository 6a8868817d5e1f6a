// The bank's collection of an invoice's receipt stays counted for the
// invoice, whatever happens to the payments beside it.
//
// A receipt the bank collected while the invoice's other payments already
// paid it was collected twice: the return file wrote no payment for it, or
// one for what the invoice still owed, and the rest stays on the receipt
// (TODO.IMPINC); the payment it wrote is named on the receipt (TODO.IDINC).
//
// Contract:
// - The receipts of a payment are the bank receipts its outcome settled
//   (state "R", an outcome flow) of the invoices the payment counts for
//   (document_payments.h), whatever document they were made from: each
//   invoice's own protocol key and document date, in its year's agenda and
//   the later years with a folder, each instalment once.
// - CollectedTwiceRefusal: before a payment is deleted or lowered, why it
//   may not be ("" when it may): the money a receipt of its invoice holds
//   collected twice would then be written in a year without a folder (see
//   WriteCollectedTwice), or by raising a bank's payment whose journal entry
//   is printed definitively.
// - WriteCollectedTwice: after a payment went or was lowered, before its
//   invoice is settled again: each receipt holding money collected twice,
//   in date order, has as much of it as its invoice now owes written as the
//   invoice's payment, dated on the receipt's day, as the return file writes
//   the bank's payments (no journal entry proposed): the bank's payment the
//   receipt names raised, or a new one it then names, in the year of the
//   receipt's day when that has a folder (else the year the outcome was
//   recorded in), or in the invoice's year when that is later, in the
//   invoice's group as a payment typed on it. The clerk is told.
// - BankPaymentOf: the receipt whose bank's payment is the payment, nullopt
//   when it is none's. BankPaymentQuestion names it for the clerk before the
//   payment goes or is lowered (asked with No as the default); raised, it is
//   named too (ConfirmPaymentChange).
// - GiveBack: after the bank's payment went or was lowered, its receipt and
//   its copies follow it: open again, out of their presentation as an unpaid
//   outcome leaves a receipt (presentable again), naming no payment; the
//   invoice's settlement then asks what its payments no longer pay.
#ifndef ZUBO_DOCUMENTS_LINES_BANK_COLLECTION_H_
#define ZUBO_DOCUMENTS_LINES_BANK_COLLECTION_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/datatable.h"
#include "duedates/core/due_copies.h"
#include "platform/rt/date.h"

namespace documents {

// A receipt the bank collected, as its standing record holds it.
struct BankReceipt {
  duedates::DueRecord record;  // the one standing for it (its copies follow it)
  rt::Date due;
  double amount = 0;       // what it asked (AskedAmount)
  double twice = 0;        // collected twice, no payment records it (IMPINC)
  std::string payment;     // the bank's payment (IDINC); "": none
  std::string number;      // the receipt's number (PROTRI)
  std::string outcome;     // the outcome flow (NFLUE)
  std::string outcomeYear;
  std::string documentYear;  // of its invoice
};

// The receipts of the payment record `payment` stands on (of the working
// year's documents, or of `folder`'s).
std::vector<BankReceipt> BankReceiptsOf(const data::DataTable& payment);

std::string CollectedTwiceRefusal(const std::vector<BankReceipt>& receipts);

// Whether any of that money was written.
bool WriteCollectedTwice(const std::vector<BankReceipt>& receipts);

// After a change of the invoice at `recno` of `folder`'s documents ("": the
// working year's) other than one of its payments (a credit note of it
// deleted or lowered), before it is settled again: the money its receipts
// hold collected twice written as far as it now owes (WriteCollectedTwice);
// where that would be refused for a payment (CollectedTwiceRefusal) the
// clerk is told to register it by hand and nothing is written. Whether any
// was written: the invoice is then to be settled again.
bool FollowInvoiceChange(std::string_view folder, uint32_t recno);

// After a refund of `refunded` of a credit note of the invoice at `recno` of
// `folder`'s documents ("": the working year's) went, before the invoice is
// settled again: what of the bank's money collected twice on its receipts
// the refund's recording made its payment (FollowInvoiceChange) goes back to
// the receipts, as much as the bank's payments still hold of it and the
// invoice is now paid beyond what it owes, the latest receipt first; each
// receipt is held (through this process's hold of its due dates, when there
// is one). The bank's payment is lowered, or deleted once it records
// nothing and has no entry (the receipt then names none, as before the
// refund); one whose entry is printed definitively, or held, is told and
// left. The clerk is told what went back. Whether any did.
bool ReturnRefundedBankMoney(std::string_view folder, uint32_t recno, double refunded);

std::optional<BankReceipt> BankPaymentOf(const data::DataTable& payment, const std::vector<BankReceipt>& receipts);
std::string BankPaymentQuestion(const BankReceipt& receipt);
// False when a record could not be written (the clerk was told).
bool GiveBack(const BankReceipt& receipt);

// After a payment went or was lowered (the bank's payment of `bankPayment`
// when it is one): that receipt given back, then the money collected twice
// of the others written.
void FollowPaymentChange(const std::vector<BankReceipt>& receipts, const std::optional<BankReceipt>& bankPayment);

// A payment about to be corrected to `amount`, as the roads that correct
// one see it: lowered, its receipts and the one whose bank's payment it is
// (none when it is not lowered). nullopt, nothing to write, when the change
// is refused (told) or the clerk answers No (the default) to the question
// naming the bank's payment: asked whether it is lowered or raised (raised,
// it would count money the bank never collected).
struct PaymentChange {
  std::vector<BankReceipt> receipts;
  std::optional<BankReceipt> bankPayment;
};
std::optional<PaymentChange> ConfirmPaymentChange(const data::DataTable& payment, double amount);
// The same read again, nothing asked, once the payment and the documents it
// pays are held: what the bank collected meanwhile (a return file recorded
// while the clerk was asked) is what follows the payment. nullopt when the
// change is now refused (told).
std::optional<PaymentChange> PaymentLoweredUnderHold(const data::DataTable& payment, double amount);

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_LINES_BANK_COLLECTION_H_
