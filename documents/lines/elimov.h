// ELIMOV: the one operation that deletes a document (order, DDT, invoice,
// credit note, other movement, opening stock, payment or receipt) with what
// hangs on it: its lines and their extensions, its stock effect, its document
// number and e-invoice progressive, its public-administration references,
// its attachment records and its header; the documents linked with it go
// back to the state before the deleted step.
//
// Contract:
// - `doc` is the caller's document table (MOVIDOC) standing on the document;
//   `cls`, `side` and `kind` are its causale's letters (for a payment the kind
//   is taken from the causale). True when the header was deleted.
// - All or nothing: the document, the linked documents, every line, line
//   extension, public-administration reference and attachment record are
//   locked before the first change; the stock reversal (MODQP) is checked
//   whole before anything is written. A lock that cannot be had, a refusal,
//   the user's "No" or a refused stock reversal leave everything as it was
//   and release every lock taken; the user is told why. A payment's
//   deletion holds too the invoices it settles again, in whichever year
//   they stand (one held elsewhere refuses it, naming who holds it), and
//   settles them before it lets them go.
// - The protocol is never given back. The document number goes back to its
//   counter (sales invoices of section "P" to their own counter 16) and the
//   e-invoice progressive to counter 15, each only when it was the last one
//   issued. The transport data and the attached files themselves stay.
// - The document table's order, scope and filter are put back after the
//   scan of the linked documents.
// - An invoice takes its due dates with it from the agenda of every year,
//   copies included, each locked after the clerk's Yes with the rest
//   (document_dues.h). Before the question it is refused while anything
//   still stands on them: a payment of its own in any year (PaymentsOf),
//   named with its amount, a due date the bank holds or one settled by a
//   payment, named with its flow or its payment. A credit note of no
//   invoice, which falls due itself, takes its own due dates the same way.
// - An invoice whose payment goes keeps its group while a payment of it
//   still stands (the bank's money the deletion writes among them), as a
//   payment typed on it keeps it. A credit note gone, its invoice has the
//   money its receipts hold collected twice written first
//   (FollowInvoiceChange), then is settled again.
// - A document or payment with its journal entry holds the entry's books
//   (settings::BookHold, as an entry's save holds them) from the clerk's Yes
//   to its last write, never while it asks: a definitive print of them
//   running on another workstation is waited for and the printed day read
//   again under the hold, so that no print records a page carrying an entry
//   deleted meanwhile; one printed meanwhile is refused as any printed
//   entry. A document whose entry a running print keeps held waits for the
//   print before it is locked.
// - A deletion that moved the stock of a year whose next year exists tells
//   the clerk about the next year's opening stock (TellNextYearOpeningStock)
//   only once everything is written and let go.
#ifndef ZUBO_DOCUMENTS_LINES_ELIMOV_H_
#define ZUBO_DOCUMENTS_LINES_ELIMOV_H_

#include <string_view>

#include "data/datatable.h"

namespace documents {

bool ELIMOV(data::DataTable& doc, std::string_view cls, std::string_view side, std::string_view kind);

// A payment whose journal entry can no longer be saved (a definitive print
// took its day while its proposal was open), taken back whole as its
// deletion takes it, asking nothing: a payment and its entry stand together
// or neither. `payment` stands on it, in the year whose documents hold it;
// the documents it settled are settled again. True when it is gone; a
// refusal (a document held elsewhere) has been told.
bool TakeBackPayment(data::DataTable& payment);

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_LINES_ELIMOV_H_
