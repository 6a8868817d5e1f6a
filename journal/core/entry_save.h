// The save of a journal entry: checks the entry, gives a new stand-alone
// entry its numbers, writes the header fields into its MOVIDOC record and
// the lines (with the VAT line) into "pnotad.tdz".
//
// Contract:
// - Nothing is written unless every check passes: the entry balances
//   (within 0.001), its date lies in the entry's year, after the day its
//   registers are closed to (settings::EntriesClosedTo: the last definitive
//   print, or the end of the last period a VAT register of the entry's
//   summarised), and it has a line to write. A line
//   with deductible VAT needs the reason's VAT line (but for type "E", whose
//   VAT stays out of the balance): without one the save names the line and
//   the reason, so that no entry is stored unbalanced.
// - The first entry of a document or payment already stored (a proposal)
//   whose date another workstation's definitive print has passed since it
//   was proposed is not simply refused: the clerk is offered the first day
//   after the print (accounts::StoredEntryDateAfterPrint), and on Yes the
//   entry and its record's registration date (DATAPROT) take it, the
//   document's own date kept; on No, or when that day leaves the year,
//   nothing is written and the clerk is told the record is not in the books.
//   A payment and its entry stand together or neither: for a payment whose
//   own registration day the print took, an entry so declined or refused
//   tells nothing here; the result asks the caller to take the payment back
//   whole (documents::TakeBackPayment) and gives the words, naming the
//   print, to tell then. A printed day typed over a payment's free one is
//   refused as for any entry, the payment kept.
// - An entry of the books (the journal mark) is checked against the printed
//   day again and written under the hold of the books it is printed in
//   (settings::BookHold): while another workstation prints one of them
//   definitively the save waits for the print, a bounded time, then is
//   refused in words naming it; after the print the day is met as any
//   printed day (refused, or for a proposal asked again), never while the
//   books are held.
// - A new stand-alone entry takes its protocol, journal order and (types
//   "V", "A", "E") VAT-register order from the counters; when one cannot be
//   taken the numbers already taken are given back, the counter service has
//   told the user, and nothing is written.
// - The first entry of a document or payment draws its VAT-register order
//   (ORDIVA) from the counter of the register its reason names
//   (documents::RegisterCounter; none for the public administration's
//   register, numbered at its print), as the header's lock holds it; a
//   number drawn for another register by a document stored by an earlier
//   version goes back to its counter when it is still the last. A number
//   is provisional until its register is printed definitively.
// - Every record to change is locked first, all or nothing: the header (the
//   append holds a new one) and each stored line to rewrite or delete. A
//   lock refused stops the save with a message naming the holder when known;
//   nothing is written and every lock taken is released.
// - The header's number (NUMDOC) and document date (DATADOC) are written
//   only for an entry of its own (no CAUSALE): a document's or payment's
//   keep the document's, whatever the form shows.
// - After the first write the entry is an existing one (openingKind 2, its
//   protocol and its lines' records kept), so saving again rewrites the same
//   header and lines: never a second number, header or line.
// - Every lock is released before returning, but for the header's lock
//   that the caller held before a save that is refused or fails: it stays
//   held (the form keeps its entry while it stays open).
#ifndef ZUBO_JOURNAL_CORE_ENTRY_SAVE_H_
#define ZUBO_JOURNAL_CORE_ENTRY_SAVE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "journal/core/entry_lines.h"
#include "data/datatable.h"
#include "platform/rt/date.h"

namespace journal {

// What the form shows in its header.
struct EntryHeaderInput {
  std::string reason;      // reason box text
  rt::Date dataProt;
  std::string numDoc;      // as shown ("12/2024" for a sale)
  rt::Date dataDoc;
  std::string costCentre;  // as shown; kNoCostCentre for none
  std::string notes;
  // False for the year's opening and closing entries, which the balances
  // count but the journal list and the journal book leave out.
  bool journalMark = true;
};

// The entry's state across saves.
struct EntryState {
  int openingKind = 0;      // 0 new, else existing
  char mode = 'P';          // 'P' journal list, 'M' / 'S' document or payment
  uint32_t headerRecno = 0; // the header record (0 for a new stand-alone entry)
  std::string numprot;      // the entry's protocol, as stored (12)
  std::string ordiva;       // the VAT-register order, shown by the form
};

struct SaveResult {
  bool saved = false;
  std::string focus;  // the control to focus after a refusal ("CDATAPROT"), or ""
  // A payment whose first entry cannot be saved (see the contract): the
  // words, naming the print, the clerk is told once the caller has taken
  // the payment back.
  std::string takeBack{};
};

// The document number as stored: trailing blanks off; for a sale (second
// letter of `causale` "V") the part before a "/"; blanks off, right-aligned
// in 15 characters.
std::string StoredDocNumber(std::string_view shown, std::string_view causale);

// Whether the entry's header (its CAUSALE) is a document's or a payment's
// record, whose number and document date are the document's: the save
// never writes them. A payment's class is "P".
bool DocumentBorne(std::string_view causale);
bool PaymentBorne(std::string_view causale);

// The header amount of a stand-alone entry: the larger of the debit and
// credit totals less the VAT of the entry.
double EntryAmount(const Totals& totals);

// `header` is the form's MOVIDOC object (positioned anywhere: the record is
// found by number); `folder` the entry's year folder ("pnotad.tdz");
// `year` the year of that folder; `registerDate` the day the entry's
// registers are closed to (settings::EntriesClosedTo; empty for none).
SaveResult SaveEntry(data::DataTable& header, const std::string& folder, int year, EntryLines& lines,
                     const EntryHeaderInput& in, EntryState& state, const rt::Date& registerDate);

// The line handed to a caller's registration file: reason; number; date;
// header CONTO; IMPORTO; "registrata".
std::string RegistrationLine(data::DataTable& header, uint32_t recno);

}  // namespace journal

#endif  // ZUBO_JOURNAL_CORE_ENTRY_SAVE_H_
