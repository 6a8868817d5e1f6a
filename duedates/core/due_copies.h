// A due date and its copies in other years' agendas.
//
// The new year's creation copies every open due date into the new year's
// TODO while the old year keeps its own record: the two records are one
// instalment, and so is the copy the year after carries again. Whoever
// reads a document's due dates over several years counts each instalment
// once (InstalmentsOf), and whoever settles, lowers, gives back, presents,
// recalls or deletes a due date changes its copies alike (KeepCopiesAlike).
//
// Contract:
// - Two records are copies when they stand in consecutive years' agendas
//   (each year with a folder) and belong to one document: the same
//   protocol key (N_PROT, or P_NOTA for a journal entry), NDOC and DATADOC.
//   Within a document they are one instalment when they carry the same
//   identity (IDRATA: written when the due date is made, copied unchanged
//   by the carry-over and by every road that copies it), whatever their
//   dates; two records that carry different identities are never copies,
//   though they share a date. Records made before instalments had an
//   identity keep the older rule: they pair by due date (DATA); where
//   several share a date, the first of each year by record order with the
//   first of the other, and so on (the creation copies in record order).
//   Those left over, when a copy's date was changed by hand, pair in record
//   order as the creation copied them, of the same category, but only when
//   the document was carried at all: one of its due dates pairs, one of
//   the earlier year's falls in a later year (it was written before the
//   later year had a folder), or one of the later year's falls in the
//   earlier year (only the creation puts it there). A document whose due
//   dates were written into each year after the later year was made has no
//   copies.
// - The state of a due date is what the roads change: OK, DATA_OK, RBOK,
//   IMPORTO, IMPNC, IMPPAG, IMPACC, IDPAG, NFLUP, NFLUR, NFLUE, PROTRI,
//   IMPINC, IDINC, PAGPARZ. The due date
//   (DATA), its memo and its keys stay each copy's own; its identity is the
//   same in every copy.
// - Where copies disagree (written before they were kept alike, or one was
//   held while the others were written) the one further on stands for the
//   instalment: settled over open, presented over open, then the lower
//   amount (a credit note took it), then the one naming the bank's payment,
//   then the one keeping less of the bank's money, then one whose table
//   has the field of the further parts (PAGPARZ) over one of an earlier
//   structure, which keeps none of them. Copies disagree in their
//   state, their amount, what the payments paid on them (IMPACC), the
//   bank's money they keep or name (IMPINC, IDINC), and their own payment
//   and parts (IMPPAG, IDPAG, PAGPARZ) where both tables have the fields.
// - Every copy written is locked (5 s), changed and committed; one that is
//   held or cannot be written is named in the message that comes back ("":
//   all written), for the caller to tell as its other failures. A copy this
//   process already holds (HeldDueDates) is written through the table that
//   holds it, under that lock: the program's own hold never refuses it.
#ifndef ZUBO_DUEDATES_CORE_DUE_COPIES_H_
#define ZUBO_DUEDATES_CORE_DUE_COPIES_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "duedates/core/todo.h"
#include "platform/db/dbserver.h"
#include "platform/rt/date.h"

namespace duedates {

// One record of an instalment: the year whose agenda holds it and its
// record number there.
struct DueRecord {
  std::string year;
  uint32_t recno = 0;
  bool operator==(const DueRecord&) const = default;
};

// The TODO of `year`: the working year's own, else the year's folder of the
// data folder (of the run's globals).
std::unique_ptr<TODO> OpenAgenda(const std::string& year, bool readOnly);
// Whether `year` is the working year or has a folder of its own, as the
// run's year list holds it: each command that seeks copies reads the list
// afresh at its start (shell::RefreshYearList), not once per record.
bool AgendaYear(const std::string& year);

// Due dates this process holds under record locks, each on the table that
// holds it, while the object lives. A road of this process that writes one
// of them meanwhile (a copy kept alike, a reconciliation of its document)
// writes it through that table under the lock already held, instead of
// being refused by the program's own hold as by another workstation's; it
// never takes or gives up a lock of that table, and leaves it on the record
// it stood on. One thread: the holds of the user interface's work.
class HeldDueDates {
 public:
  HeldDueDates();
  ~HeldDueDates();
  HeldDueDates(const HeldDueDates&) = delete;
  HeldDueDates& operator=(const HeldDueDates&) = delete;
  // The records `table` holds (its record locks, as they stand when asked).
  void Add(TODO& table);
  // The table of this process that holds the record `recno` of the agenda
  // file `path`; nullptr when none does.
  static TODO* Holder(std::string_view path, uint32_t recno);

 private:
  std::vector<TODO*> tables_;
};

// What the caller did to the record `todo` stands on.
enum class DueChange {
  kChanged,  // its state was written and committed: the copies take it
  kDeleted,  // it was deleted (the record still readable): the copies go too
  kAdded,    // it was appended beside the due date `beside` of its year:
             // each year holding a copy of that one gets a copy of it
};

// The one road by which a due date's change reaches its copies: `todo` is
// the TODO (any table of TODO's structure) of `year`'s agenda, standing on
// the record just written. Returns "" when every copy was written, else
// what was not (see the contract).
std::string KeepCopiesAlike(const db::DbServer& todo, std::string_view year, DueChange change = DueChange::kChanged,
                            uint32_t beside = 0);

// The due date `todo` stands on (of `year`'s agenda, open again) into each
// later year with a folder whose agenda holds no copy of it, whole, as the
// year's carry-over copies an open due date; the caller holds its lock. Not
// into a year whose agenda holds a due date of the document that copies
// none of the year before: the document was written there after that year
// was made, and the carry-over never met it. Returns "" or what was not
// written.
std::string CarryForward(const db::DbServer& todo, std::string_view year);

// The copies of the due date `recno` of `year`'s agenda in the other years,
// nearest first.
std::vector<DueRecord> CopiesOf(std::string_view year, uint32_t recno);

// The instalments of a document over `fromYear` and each later year with a
// folder (consecutive): one entry each, its records in year order. Records
// match the protocol key `key` (as ProtocolKey gives it; in P_NOTA when
// `journal`), the document date, and `number` (NDOC, trimmed) when given.
// A document stored without a date (an empty `documentDate`, `number`
// given) has due dates dated on the day they were made: its records are
// those of its key and number with the date the first of them carries.
std::vector<std::vector<DueRecord>> InstalmentsOf(bool journal, const std::string& key,
                                                  const std::optional<std::string>& number,
                                                  const rt::Date& documentDate, const std::string& fromYear);

// Of an instalment's records, the one that stands for it (the one further
// on, see the contract), and whether the others hold another state.
struct StandingCopy {
  DueRecord record;
  bool disagree = false;
};
StandingCopy StandingOf(const std::vector<DueRecord>& records);

// Run once the working year's agenda was upgraded to the parts' field
// (PAGPARZ): each due date naming a payment of its own (IDPAG) takes the
// further parts a copy of another year holds beside the same payment, for
// the same amount and in the same state; they were written there while this
// year's table, of an earlier structure, could not keep them.
void TakeFurtherPartsFromCopies();

}  // namespace duedates

#endif  // ZUBO_DUEDATES_CORE_DUE_COPIES_H_
