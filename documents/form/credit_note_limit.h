// What a credit note made from an invoice may take back: of each item, at
// most what the invoice sold of it less what the invoice's earlier credit
// notes took back of it; in all, at most what falls due of the invoice less
// its earlier credit notes (a credit note of prices alone counts there too).
//
// Contract:
// - The rows are the form's snapshot: the invoice's rows taken back (their
//   line's QTA is what the credit note takes; `qtyOpen` what the invoice
//   sold) and the rows typed into the credit note; or, once a print took
//   them as the credit note's own before its final save, its own lines
//   (the invoice's lines then hold again what it sold). Component rows
//   follow their kit and are not counted.
// - The earlier credit notes are the others of the invoice's group, of its
//   side. Amounts are the headers' (IMPORTO and IVA, the document discount
//   taken off the whole, no VAT under split payment): while the credit note
//   is made the invoice's lines hold what it takes back, and the credit
//   note's header holds its totals as its final save wrote them.
// - Each credit note rounds each row's amount and its VAT on its own, so the
//   amount limit allows one cent more for each of those figures of the
//   earlier credit notes (two for each of their rows): the last piece of an
//   invoice credited piece by piece, at a discount too, is never refused for
//   the cents.
// - "" when the credit note stays within the invoice, else the refusal with
//   the figures.
#ifndef ZUBO_DOCUMENTS_FORM_CREDIT_NOTE_LIMIT_H_
#define ZUBO_DOCUMENTS_FORM_CREDIT_NOTE_LIMIT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "documents/lines/modqp.h"

namespace documents::form {

std::string CreditNoteExcess(uint32_t invoiceRecno, uint32_t creditRecno, const std::vector<RowEntry>& rows);

}  // namespace documents::form

#endif  // ZUBO_DOCUMENTS_FORM_CREDIT_NOTE_LIMIT_H_
