// The taxable amount of each VAT code of a stored document (with its rate),
// summed from its lines by the rule that stored them (pricing::LineAmount),
// as the invoice's summary groups them: for what must split a document's
// figures after it was saved, its due dates and its e-invoice's payment
// schedule under a document discount.
#ifndef ZUBO_DOCUMENTS_LINES_RATE_GROUPS_H_
#define ZUBO_DOCUMENTS_LINES_RATE_GROUPS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/store/calcg.h"
#include "documents/store/movidoc.h"
#include "pricing/sconto.h"

namespace db {
class DbServer;
}

namespace documents {

class GIORMAG;

// The decimals a stored document's lines were priced with: a document keeps
// its figures when the price or quantity decimals of the settings change
// later. Those its header records (MOVIDOC DECIMALI) when it does; for a
// document stored before they were recorded, the first of today's decimals
// and the others (prices with 2 or 5, quantities as stored or as the
// settings round them) whose line amounts add up to the stored taxable
// amount and whose VAT by rate adds up to the stored VAT (IMPORTO and IVA,
// to the cent); today's when none does. The first form walks the lines in
// the table's scope and puts it back where it stood.
pricing::AmountDecimals StoredDecimals(GIORMAG& lines, double storedTaxable, double storedVat,
                                       std::string_view recorded);
// The same of the header record a table stands on (MOVIDOC's CAUSALE,
// NUMPROT, IMPORTO, IVA and DECIMALI).
pricing::AmountDecimals StoredDecimals(const db::DbServer& header);

// Read from a lines table of its own (the caller's tables never move); codes
// in the order they first appear; lines marked not to be valued (NO_V "X")
// left out, as the print leaves them. Empty when the causale has no lines.
std::vector<VatGroup> RateGroups(std::string_view causale, std::string_view protocol);
// The same with the decimals the document was stored with, from the lines of
// `folder` (a year's folder; "": the working year's).
std::vector<VatGroup> RateGroups(std::string_view causale, std::string_view protocol,
                                 pricing::AmountDecimals decimals, std::string_view folder = {});

// The total of a stored document as its invoice states it, from the header
// record a table or a list stands on (MOVIDOC's CAUSALE, NUMPROT, IMPORTO,
// IVA, SCONTO and DECIMALI): under a document discount each group of the
// invoice's summary less the discount to the cent, and its VAT
// (InvoiceAmounts). The lists and the journal's proposal show this total.
double InvoiceTotalOf(const db::DbServer& header);

// Puts into the header `header` stands on the totals its stored lines give
// by the rule every stored document follows, the document form's included:
// IMPORTO the lines' amounts (RateGroups, with `decimals`), IVA their VAT by
// rate, each rate's to the cent (VatOfGroups), and DECIMALI `decimals`, the
// decimals the lines were priced with. For the paths that write a header
// and its lines without the form. The caller holds the header's lock and
// commits it; false when a field could not be put.
bool PutStoredTotals(MOVIDOC& header, pricing::AmountDecimals decimals);

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_LINES_RATE_GROUPS_H_
