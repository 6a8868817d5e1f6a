// Whether a bank receipt is at the bank: the one answer every road asks for
// (a payment of its document, the agenda's settlement, a deletion, the
// selections of a new flow, "Elimina" and "Recupera").
//
// A receipt is at the bank from its presentation (NFLUP) until the bank's
// outcome of that presentation is recorded (flow_order.h:
// OutcomeOfPresentation) or its recall is recorded (HeldByRecall of the
// recall flow in NFLUR), and only while the register of its flow's year
// holds that flow as a presentation ("P"); a flow that register does not
// hold (or no register of its year) leaves it at the bank while its letter
// says it was presented
// ("G", or "V" where a settlement wrote over it). Settling or reopening the receipt
// changes none of that: the bank collects it anyway. Its state letter (RBOK)
// is no part of the answer: records whose letter a settlement overwrote are
// judged by their flow alike.
#ifndef ZUBO_DUEDATES_CORE_AT_BANK_H_
#define ZUBO_DUEDATES_CORE_AT_BANK_H_

#include <string>

#include "platform/db/dbserver.h"

namespace duedates {

// The presentation flow that holds the due date `todo` (a table of TODO's
// structure) stands on at the bank; "" when none does. A register that
// cannot be read holds it, for what it holds is not known.
std::string LiveFlowOf(const db::DbServer& todo);

// Whether the due date `todo` stands on is at the bank (LiveFlowOf).
inline bool AtTheBank(const db::DbServer& todo) { return !LiveFlowOf(todo).empty(); }

// Whether the due date `todo` stands on is a receipt the bank collected:
// settled, with the paid outcome of its standing presentation recorded on
// it (RBOK "R", its flow still named: an unpaid outcome frees the receipt
// of its flow).
bool CollectedByTheBank(const db::DbServer& todo);

}  // namespace duedates

#endif  // ZUBO_DUEDATES_CORE_AT_BANK_H_
