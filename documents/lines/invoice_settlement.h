// When an invoice is settled: its payments and its credit notes together
// cover what falls due of it. One rule for every path that changes what
// covers it: a payment registered or corrected, a credit note saved or
// deleted.
//
// Contract:
// - What covers a document: the sum of its group's payments of its own kind
//   (causale "P" + side + kind, group IDENTIPROT, or its NUMPROT when it has
//   none), sign aside; for an invoice also what the credit notes of its side
//   in its group take off what falls due of it (CreditedDue), less what
//   each of them refunded: a credit note refunded gives the customer the
//   money back and no longer pays the invoice.
// - DueTotalOf: what falls due to the firm of a stored document, by the
//   decimals it was stored with (DueAmountsOf): its total, less the VAT a
//   public body pays to the Treasury under split payment. The payment the
//   document's actions propose is this figure.
// - SettleInvoice: the header `headers` stands on, locked by the caller, is
//   closed ("V", issued "P" when it was not) when something covers it and
//   that reaches what falls due of it (DueTotalOf), and set back to "R" when
//   it was closed and no longer is; the header is committed (false when
//   that fails; the caller tells). Its due dates follow what covers it both
//   ways: the one reconciliation of its due dates (SettlePaidDueDates, on
//   `date`) from its payment plan (COD_PAG, its amounts by the decimals it
//   was stored with), each of its payments and its credit notes, whatever
//   the road. Only a payment typed on the document (`by`
//   kDocumentPayment, `payment` its record as duedates::PaymentLink names
//   it) may settle an instalment at the bank, after the clerk's yes: that
//   payment is then the instalment's own. Its payments are read in the years the data folder holds
//   now (the run's year list read afresh).
// - SettleInvoiceAt: the invoice at `recno` of MOVIDOC under a lock of its
//   own (a held one, or a failed write, is told and left). The caller holds
//   no lock on it. SettleInvoiceIn: the same in the documents of `folder`
//   (a year's folder; "": the working year's).
// - SettleGroupInvoices: every invoice of `side` in the group `group`, each
//   as SettleInvoiceAt; the caller's tables never move. An invoice whose
//   lock the caller holds on `held` is settled on it (SettleInvoice), so that
//   the caller settles the group before it releases its locks; `held` is
//   left on the record it stood on.
// - CreditedDue: what the credit notes of the invoice `headers` stands on
//   take off what falls due of it (their totals; without VAT under split
//   payment), less what they refunded; 0 for another document.
// - CreditedInvoice: the record of the invoice of its side in the group of
//   the credit note `headers` stands on, in the documents of the credit
//   note's own table, whose due dates the credit note lowers; 0 when there
//   is none (the credit note then falls due itself).
// - HoldGroupInvoiceDues: the due dates of every invoice SettleGroupInvoices
//   settles for `group` and `side`, held on `dues` in every year before a
//   credit note's save writes anything, so that one another workstation
//   keeps refuses the save instead of being left asking what is no longer
//   owed: "" when all are held, else the words naming the one kept.
#ifndef ZUBO_DOCUMENTS_LINES_INVOICE_SETTLEMENT_H_
#define ZUBO_DOCUMENTS_LINES_INVOICE_SETTLEMENT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "duedates/core/inscad.h"
#include "platform/rt/date.h"

namespace duedates {
class SettlementHold;
}

namespace documents {

class MOVIDOC;

// Which road changed what covers the document: a payment typed on it, or
// any other (a credit note saved or deleted, a due date's settlement, a
// deletion).
enum class SettledBy { kDocument, kDocumentPayment };

// What covers the stored document `headers` for its due dates (its
// payments, its credit notes, its payment plan's amounts).
duedates::DueCover DueCoverOf(const MOVIDOC& headers);
double CoveredAmount(const MOVIDOC& headers);
double DueTotalOf(const MOVIDOC& headers);
bool SettleInvoice(MOVIDOC& headers, const rt::Date& date, SettledBy by = SettledBy::kDocument,
                   std::string_view payment = {});
bool SettleInvoiceAt(uint32_t recno, const rt::Date& date, SettledBy by = SettledBy::kDocument);
bool SettleInvoiceIn(std::string_view folder, uint32_t recno, const rt::Date& date,
                     SettledBy by = SettledBy::kDocument);
bool SettleGroupInvoices(std::string_view group, char side, const rt::Date& date, MOVIDOC* held = nullptr);
double CreditedDue(const MOVIDOC& headers);
uint32_t CreditedInvoice(const MOVIDOC& headers);
std::string HoldGroupInvoiceDues(std::string_view group, char side, duedates::SettlementHold& dues);

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_LINES_INVOICE_SETTLEMENT_H_
