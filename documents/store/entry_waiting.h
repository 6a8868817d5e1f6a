// The invoices and credit notes that wait for their journal entry: while the
// firm's entries are proposed from its documents, every invoice or credit
// note with an amount is entered in the books through its proposal; one
// that has none yet (no journal mark) is out of the journal and the VAT
// registers until the clerk saves its proposal. With the proposals off the
// books are kept by hand and no document waits.
#ifndef ZUBO_DOCUMENTS_STORE_ENTRY_WAITING_H_
#define ZUBO_DOCUMENTS_STORE_ENTRY_WAITING_H_

#include <string>
#include <string_view>
#include <vector>

#include "documents/store/movidoc.h"
#include "platform/rt/date.h"

namespace documents {

// Whether the header record `h` stands on waits for its entry.
bool WaitsForEntry(const MOVIDOC& h);

// The document as the clerk is told of it: "Fattura n° 6 del 29/12/26 -
// NERI SNC".
std::string WaitingDocumentText(const MOVIDOC& h);

// The documents of `side` ('V' sales, 'A' purchases, ' ' both) registered
// (DATAPROT) from `from` to `to` in the year folder `folder` ("" the working
// year's) that wait for their entry, in registration order per kind, each
// as WaitingDocumentText gives it; only those of `causale` ("BVN") when
// given. Read from a table of its own.
std::vector<std::string> DocumentsWaitingForEntry(char side, const rt::Date& from, const rt::Date& to,
                                                  const std::string& folder = {}, std::string_view causale = {});

// The payments of `side` registered (DATAPROT) from `from` to `to` in the
// year folder `folder` whose first entry is being made now: its proposal,
// open on this workstation or another, holds the payment's mark
// (settings::EntryProposalMark) while its entry is not written. Each as
// the clerk is told of it: "INCASSO FATTURA n° 6 del 29/12/26 - NERI SNC,
// € 134,20 del 31/12/26: aperto su un'altra postazione". A payment without
// an entry that no form holds is not waiting (its proposal was left): it
// never stops a print.
std::vector<std::string> PaymentsWhoseEntryIsOpen(char side, const rt::Date& from, const rt::Date& to,
                                                  const std::string& folder = {});

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_STORE_ENTRY_WAITING_H_
