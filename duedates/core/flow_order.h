// Which of a due date's bank-receipt flows came later: whether its outcome
// (NFLUE) answers its standing presentation (NFLUP), and whether a recall
// (NFLUR) holds it. Every road that asks (the selections, a flow's file
// made again, the return files, the register's deletion, the agenda's
// deletion) reads it here, alike.
//
// A flow's number is its year's last two digits and a sequence of that
// year's register, so numbers order the flows of one year only: a later
// flow of the old year reads lower than an earlier one of the new. Flows of
// two years are ordered by their days, as the register of each flow's year
// holds them (its folder in the data folder, the working year's own). Where
// those days cannot tell (the same day, or a flow no register holds), the
// due date's state letter does: a due date standing presented ("G", or
// "V" where a settlement by hand wrote over it) was presented last, as a
// presentation leaves it; any other letter was left by the outcome or the
// recall that came after its presentation.
#ifndef ZUBO_DUEDATES_CORE_FLOW_ORDER_H_
#define ZUBO_DUEDATES_CORE_FLOW_ORDER_H_

#include <string_view>

#include "platform/db/dbserver.h"

namespace duedates {

// Whether the due date `todo` (a table of TODO's structure) stands on has
// the outcome of its standing presentation: an outcome came after it, or
// no presentation stands. A receipt presented again after an unpaid outcome
// keeps that outcome's number until its new outcome comes.
bool OutcomeOfPresentation(const db::DbServer& todo);

// Whether the due date `todo` stands on is still held by the recall flow
// `flow`: it carries that number in NFLUR, and its presentation is one the
// recall took back (the recalled flow itself, or one before the recall),
// not a presentation that took it again after the recall.
bool HeldByRecall(const db::DbServer& todo, std::string_view flow);

}  // namespace duedates

#endif  // ZUBO_DUEDATES_CORE_FLOW_ORDER_H_
