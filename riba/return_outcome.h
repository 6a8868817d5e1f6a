// The outcome of a bank's return flow that passed every check: what the
// bank reports becomes the state of the due dates it presented.
//
// Contract:
// - Every receipt of the file is matched first, by its receipt number, with
//   the receivable bank receipt (PROTRI) the presentation gave it, and its
//   amount must be the due date's. It is looked up in the working year's
//   agenda, then in each later and each earlier year's with a folder
//   (nearest first): the agenda of its flow's year and every later one
//   holding its copy have it, whichever year the file is read in. When one
//   receipt has no such due date (no number, none found, another amount,
//   twice in the file), nothing is changed and the user is told which
//   receipts.
// - A return file whose outcome was recorded, in any year (known by its
//   identity, however it is named: return_files.h), changes nothing when it
//   is read again, in that year or another, and the clerk is told the year
//   and the flow that recorded it; nor does any file while a list of
//   recorded files cannot be read. Two workstations reading one file at
//   once, in one year or two, record it once (ReturnFilesHold).
// - Nothing is written while another workstation makes a year, which copies
//   the due dates (HoldOffYearMaking): the outcome waits for the making a
//   while, or is refused in words; a making waits for it.
// - A receipt whose outcome is already recorded (a paid one whose due date
//   is settled by an outcome, an unpaid one marked with an outcome flow) is
//   left. A paid one whose document its other payments and credit notes (and
//   the file's earlier receipts of it) already cover is money collected
//   twice: told with its debtor and amount, never counted as paid; its
//   outcome ends the presentation (the flow's number in NFLUE, the state
//   "R", settled on its day if open) and no payment is written. One whose
//   document owed only part of it is paid for that part, the rest told as
//   collected twice. The same whether the receipt was left to the bank or
//   another payment settled it (the clerk's yes at the bank question): one
//   so settled keeps its settlement, its outcome recorded on it, and the
//   bank's money is its own payment for what its document still owed.
//   The money collected twice stays on the receipt (IMPINC), and the payment
//   written names it (IDINC). One whose due date was presented again when the file was made or after (its
//   flow's creation date not after the day of the due date's standing
//   presentation, read from the register of that presentation's year), or
//   whose standing presentation that register does not hold: the user is
//   told of it, and nothing of it is applied. So is one no presentation
//   holds any longer, whatever its state, when the file was made on or
//   before the day of the last presentation that can have held it: the
//   last one before its outcome (the outcome's own register, and every
//   other year's up to the outcome's day), or the latest flow deleted once
//   recalled, which released it.
// - The others are recorded as one outcome flow ("E") of the register,
//   whose amount is what the file returned unpaid: what each of those
//   receipts asked when presented, not its whole instalment,
//   under the register's file lock and the locks of all their due dates
//   (one held: nothing changes). Each due date gets the flow's number in
//   NFLUE and the state "R". An unpaid one is taken back from its
//   presentation as a recall takes it back (MarkRecalled, ReleaseRecalled):
//   open again and presentable; once the locks are released its invoice is
//   settled again (SettleGivenBack). A paid one is settled on its due date as
//   the agenda settles it, and the payment of its document registered.
// - A paid receipt settled by the outcome says its bank's payment is still
//   to be recorded (duedates::kBankPaymentToRecord) until that payment is
//   written and named on it (IDINC): no other payment of its document is
//   ever taken for it. A payment refused before anything was written (its
//   document held by another workstation) stops the outcome, told with the
//   receipt, its document's number and date, why, and where the outcome
//   completes; the receipt then keeps the bank's money (IMPINC) still to be
//   recorded, which a desk lowering or deleting a payment of the document
//   meanwhile writes as its payment (documents/lines/bank_collection.h).
// - The work is noted in the year folder before its first change
//   (flow_journal.h); a program stopped half-way leaves the note and the
//   next opening of the flows, in its year or another, completes it
//   (CompleteOutcome): a receipt whose payment is still owed is paid for
//   what its document owes by then, the rest of the bank's money (all of it
//   when the document is covered) kept on it as collected twice.
#ifndef ZUBO_RIBA_RETURN_OUTCOME_H_
#define ZUBO_RIBA_RETURN_OUTCOME_H_

#include <string>
#include <vector>

#include "platform/rt/date.h"
#include "riba/flow_journal.h"
#include "riba/return_flow.h"
#include "riba/ribafl.h"

namespace riba {

struct OutcomeResult {
  enum class End { kRecorded, kNothingNew, kRefused, kHeld, kFailed };
  End end = End::kNothingNew;
  std::string flow;  // the outcome flow registered
  int paid = 0, unpaid = 0, already = 0;
  double paidTotal = 0, unpaidTotal = 0;
  std::vector<std::string> told;  // receipts presented again after the file was made: left
  std::vector<std::string> twice;  // paid to the bank, already settled by another payment: told
  std::vector<std::string> keptSettled;  // unpaid at the bank, settled by another payment: left settled
};

// Records the outcome of `reading` (read from `file`) and tells the user
// what changed, or why nothing did.
OutcomeResult RecordReturnFlow(const ReturnFlowReading& reading, const std::string& file,
                               const std::string& workingYear, const rt::Date& today);

// Completes the outcome noted in `j`: the register record, then each due
// date; doing again what is done changes nothing. A paid receipt whose
// payment is still owed is paid for what its document owes now, the rest of
// the bank's money kept on it as collected twice (each told in `twice`).
// The caller holds the register's file lock. Returns the failure, "" when
// all is done.
std::string CompleteOutcome(RIBAFL& register_, const FlowJournal& j, const rt::Date& today,
                            std::vector<std::string>* twice = nullptr);

}  // namespace riba

#endif  // ZUBO_RIBA_RETURN_OUTCOME_H_
