// SAVEDOC: completes a header that the automatic creation built, once its
// last line is written: the totals of its lines, the destination, the
// e-invoice document type of a sales invoice or credit note and the printed
// mark; and tells which due dates the document should get.
//
// Contract:
// - The header (record `recno` of `headers`) is written under its lock: the
//   caller's own lock when it holds it (the run locks every new header),
//   else one taken for the call (5 s), released after it when the table
//   held no other lock (otherwise it goes with the caller's). Without it
//   nothing is written, the user is told and the result is false.
// - IVA is the VAT of the groups (unrounded sum, stored to the cent);
//   IMPORTO, FMAG, MATER, NOCOS, SPESE, COSTO, CONOCOS, COSPE the totals;
//   TONOME the destination; ST2 "P" when printed.
// - CODFAT, sales side only: a credit note "TD04"; an invoice "TD01" when
//   not deferred, "TD24" deferred within the month of its first source,
//   "TD25" deferred to a later month. Other kinds and purchases leave it.
// - Due dates: only an invoice (kind "F") gets them, and only when the firm
//   makes them automatically ([MagG] Scadenze); they carry the causale
//   "P" + side + kind and are payable for a purchase invoice, like those the
//   document form makes. DueDatesOf builds the request from the header;
//   SAVEDOC hands it to the agenda (INSCAD) once the header is committed.
#ifndef ZUBO_DOCUMENTS_STORE_SAVEDOC_H_
#define ZUBO_DOCUMENTS_STORE_SAVEDOC_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "documents/store/calcg.h"
#include "documents/store/movidoc.h"
#include "platform/rt/date.h"
#include "pricing/sconto.h"

namespace documents {

// How a new sales invoice relates to the documents it closes.
enum class Deferral {
  kNone,       // immediate invoice (only orders closed): TD01
  kSameMonth,  // deferred, dated in the month of its first source: TD24
  kLaterMonth  // deferred, dated in a later month: TD25
};

// True when `invoice` falls in a later month than `source`, the year
// counted: a December DDT invoiced in January is a later month.
bool LaterMonth(const rt::Date& invoice, const rt::Date& source);

struct SaveDocInput {
  uint32_t recno = 0;
  DocTotals totals;
  std::string destination;  // common destination, "-- DIVERSI --" or blank
  bool printed = false;     // the run prints its documents
  char side = ' ';          // causale letter 2
  char kind = ' ';          // causale letter 3
  Deferral deferral = Deferral::kSameMonth;
};

// The due dates a saved document asks of the agenda.
struct DueDateRequest {
  std::string subject;      // NOME
  std::string paymentCode;  // COD_PAG
  std::string protocol;     // NUMPROT
  std::string number;       // NUMDOC
  rt::Date date;            // DATADOC
  double taxable = 0;       // IMPORTO less the header discount
  double vat = 0;           // IVA less the header discount
  std::string causale;      // "PVF" or "PAF"
  bool payable = false;     // true for a purchase invoice
  bool postToJournal = false;
};

bool SAVEDOC(MOVIDOC& headers, const SaveDocInput& input);

// The text a header records the decimals its lines were priced with as
// (DECIMALI: price then quantity decimals, "53"), and back: nullopt for a
// blank or unknown text (a document stored before they were recorded).
std::string DecimalsText(pricing::AmountDecimals decimals);
std::optional<pricing::AmountDecimals> RecordedDecimals(std::string_view text);

// What falls due of a stored header, as every caller of the agenda and the
// e-invoice's payment data split it: IMPORTO and IVA; under a header
// discount the invoice's summary of `groups` (the document's amounts by VAT
// code, undiscounted: InvoiceSummary), as the invoice states them (the
// header's figures less the discount when no groups are given); under split
// payment (SPAY "S") the VAT goes to the State, not to the firm: it counts 0.
struct DueAmounts {
  double taxable = 0;
  double vat = 0;
};
DueAmounts DueAmountsOf(const MOVIDOC& headers, const std::vector<VatGroup>& groups);

// The taxable amount and VAT an invoice states from its stored taxable
// amount, VAT and document discount and its VAT codes' groups (the VAT of a
// split payment included): the figures above before split payment. The
// lists' totals and the journal's proposal take them too.
DueAmounts InvoiceAmounts(double importo, double iva, double discount, const std::vector<VatGroup>& groups);

// The request for the header `headers` stands on; nullopt when it gets no
// due dates (not an invoice, or due dates not made automatically).
std::optional<DueDateRequest> DueDatesOf(const MOVIDOC& headers, const std::vector<VatGroup>& groups = {});

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_STORE_SAVEDOC_H_
