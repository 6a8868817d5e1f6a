// The agenda's actions on one entry that the editor does not carry out:
// removing an entry with its items, and reopening a settled one.
//
// Contract:
// - MEMOELIMINA locks the entry (2 s). A due date the bank holds (in a
//   presentation of its flow's year's register neither recalled nor given
//   its outcome, here or in a copy in another year) is then refused, naming
//   the flow: it is to be recalled first, or the bank's return file would
//   find a receipt without its due date. So is, in words that say what
//   the clerk can do, a receipt the bank collected or one keeping money it
//   collected twice (as MEMORECUPERA refuses it): its money would be
//   recorded nowhere. Otherwise it asks for confirmation, then locks
//   everything it will delete before deleting anything: the item rows of
//   the entry (1 s each) and each row's own extension (3 s). When any lock
//   fails the user is told and nothing is deleted. The item rows go only
//   when no other entry shares their reference (the occurrences of one
//   recurring due date share it): removing an old settled occurrence never
//   takes the items of the next one. Before anything is deleted, and after
//   the Yes, the entry's copies in other years' agendas and the other due
//   dates of its document are held (SettlementHold::HoldDueDate): one
//   another workstation keeps is named ("... è utilizzata da un altro
//   operatore:\rla scadenza non è stata eliminata.", kLocked) and nothing is
//   deleted. Every lock is released at the end.
// - MEMORECUPERA reopens a settled entry ("X" back to "A", no settlement
//   date, no payment of its own, nor what a bank's outcome recorded on it:
//   the money collected twice and the bank's payment it named) and sets its
//   document (in whatever year it is, due_document.h) back to "R" with no
//   payment date. Without
//   the entry's lock (5 s), or when its document is found but held (3 s),
//   nothing changes and nothing is said. A receipt the bank collected (its
//   paid outcome recorded, at_bank.h: CollectedByTheBank, on it or on a copy
//   in another year), or one keeping money collected twice, is refused in
//   words, under that lock, and nothing is written: the outcome counted
//   the bank's money for its document once and keeps on the receipt what it
//   collected twice, and open again the receipt
//   would be presented anew for money the bank already has. The clerk is
//   told what can be done instead: the money collected twice given back to
//   the customer, or the payment the outcome wrote deleted (its deletion
//   asks whether the receipt opens). A document no longer found is left
//   alone and the entry is reopened all the same. The payments stay: the
//   document found is then settled again on `today` by what covers it
//   (SettleDueDocument), so that what they pay is placed as after any change
//   of its due dates: the entry's payment, no longer its own, pays the
//   earliest open instalment not at the bank, which may be the entry again
//   (the clerk is then told that the payment is to go first). What no such
//   instalment takes is told with the receipts at the bank it waits on
//   (TellingUnplacedPayments, inscad.h): if the bank collects them, it goes
//   back to the customer.
// - MEMORECUPERA holds, under the entry's lock and before anything is
//   written, its copies in other years' agendas and the other due dates of
//   its document in every year (SettlementHold::HoldDueDate), until the
//   document is settled again: one another workstation keeps is named and
//   the reopening refused ("... è utilizzata da un altro operatore:\rla
//   scadenza non è stata riaperta."), nothing written.
// - Both reach the entry's copies in other years' agendas (due_copies.h):
//   a due date removed goes from each, one reopened is reopened in each,
//   and a later year's agenda that holds no copy of it gets one, as the
//   year's carry-over would have put it there (CarryForward, under the
//   entry's lock); a copy that cannot be written is told.
#ifndef ZUBO_DUEDATES_LOGIC_MEMO_ACTIONS_H_
#define ZUBO_DUEDATES_LOGIC_MEMO_ACTIONS_H_

#include <cstdint>

#include "platform/rt/date.h"

namespace duedates {

class TODO;

enum class DeleteResult { kDeleted, kCancelled, kLocked, kFailed, kRefused };

DeleteResult MEMOELIMINA(TODO& todo, uint32_t recno);

// True when the entry was reopened; `todo` is then on it.
bool MEMORECUPERA(TODO& todo, uint32_t recno, const rt::Date& today = rt::Date::Today());

}  // namespace duedates

#endif  // ZUBO_DUEDATES_LOGIC_MEMO_ACTIONS_H_
