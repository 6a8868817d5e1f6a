// The headless rules of the journal list: the computed columns, the search
// keys, the deletion of an entry, and the due-date subject of an entry.
//
// Deletion contract: refused for an entry printed definitively; asked
// first; the header and every line of the entry are locked before anything
// is deleted (all or nothing: a lock refused changes nothing and says who
// holds the record when known); a stand-alone entry loses its header, a
// document's entry only its journal fields (the document stays); an entry
// without a protocol number never deletes lines by an empty key.
#ifndef ZUBO_JOURNAL_CORE_JOURNAL_LIST_LOGIC_H_
#define ZUBO_JOURNAL_CORE_JOURNAL_LIST_LOGIC_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/datatable.h"
#include "journal/core/entry_lines.h"
#include "platform/rt/date.h"

namespace journal {

inline constexpr const char* kJournalMark = "         1";

// Fields of a header record read through any cursor on it (a browser's
// too): a text blank, a number 0 and a date empty when the field holds none.
std::string HeaderText(const db::DbServer& header, std::string_view field);
double HeaderNum(const db::DbServer& header, std::string_view field);
rt::Date HeaderDate(const db::DbServer& header, std::string_view field);

// Column "n° doc.": for a sale the number, "/" and the year of DATADOC;
// otherwise NUMDOC as stored; right-aligned in 15 characters.
std::string ListDocNumber(const db::DbServer& header);
// The number the entry form shows: for sales invoices and credit notes
// ("?VF", "?VN") the number, "/" and `year`; otherwise the number alone.
std::string FormDocNumber(const db::DbServer& header, int year);

enum class SearchKind { kOrder, kDocNumber, kAccount, kDate, kDocDate };
// The tag and the key a search seeks (the journal mark first).
struct SearchKey {
  std::string tag;
  std::string key;
};
SearchKey JournalSearchKey(SearchKind kind, std::string_view text, const rt::Date& date = {});
// Selects the tag with the journal scope and seeks the key: the last entry
// whose key begins with it, else the next one (the end when none).
void JournalSeek(data::DataTable& movidoc, const SearchKey& key);
// Moves to the latest entry of the reason named (exactly, trailing blanks
// aside), leaving the order by date; false, unmoved, when none has it.
bool SeekReason(data::DataTable& movidoc, std::string_view reason);
// Selects a tag with the journal scope.
bool SelectJournalOrder(data::DataTable& movidoc, std::string_view tag);

enum class DeleteOutcome { kDeleted, kPrinted, kNotConfirmed, kInUse, kFailed };
// Deletes the entry of the current record; `folder` is the year folder of
// its lines; `registerDate` the last definitive print of its registers.
// An entry of the books is deleted under the hold of its books
// (settings::BookHold): a definitive print running elsewhere is waited for,
// and an entry it printed meanwhile is refused as any printed one (kPrinted);
// a print that outlasts the wait refuses it in words (kInUse).
DeleteOutcome DeleteEntry(data::DataTable& movidoc, const std::string& folder, const rt::Date& registerDate);

// The entries of the year folder `folder` split between two years, as an
// earlier version left a payment's entry of another year: a header with the
// journal mark and no line in the year, and lines under a protocol no header
// of the year holds. One line of text each, naming them; none when whole.
std::vector<std::string> SplitEntries(const std::string& folder);

// The customer or supplier whose due dates an entry makes.
struct DueSubject {
  std::string name;
  std::string payTerm;
  bool credit = false;
};
// Types "V", "A", "E": the first line on the customers' (V) or suppliers'
// master whose description names a subject of the registry with a payment
// term and that very account. nullopt otherwise.
std::optional<DueSubject> SCADCONTA(std::string_view type, const EntryLines& lines, std::string_view masterC,
                                    std::string_view masterF);

// The due dates of a stand-alone sale or purchase entry, through the
// agenda's INSCAD under the entry's protocol: none when they exist already
// (the agenda warns), else one per instalment of the subject's payment term.
// The entry of a document or payment (its header, `header` on its record,
// has a CAUSALE) never makes any, whatever road saves it: a document's due
// dates are its own, made and found by its protocol in its form (F8), and
// a payment settles them.
struct DueDateRequest {
  DueSubject subject;
  std::string numprot;
  std::string numdoc;
  rt::Date datadoc;
  double net = 0;
  double vat = 0;
  std::string reason;  // "P" + type + "F" (a sale's customer on debit, a purchase's supplier on credit) or "N"
};
// True when the entry has due dates afterwards (made now or found).
bool CreateEntryDueDates(const db::DbServer& header, const DueDateRequest& request);

}  // namespace journal

#endif  // ZUBO_JOURNAL_CORE_JOURNAL_LIST_LOGIC_H_
