// The references that tie a due date to its items to invoice: a due date's
// RIFACT (12 characters: two year digits and a number right-aligned in 10)
// and an item row's RIFACT (the due date's 12 and a row number right-aligned
// in 5). Numbers are blank-padded, never zero-padded, so text order is
// number order.
//
// Contract:
// - DrawDueDateReference gives the current due date of `todo` a new
//   reference and writes it at once. The leading digits are the working
//   year's, so a reference drawn in one year never meets one carried into
//   it by the new-year copy; the number is one above the highest of that
//   year's references present in TODO and in TOACT (so orphan item rows are
//   never inherited). The draw runs under a reference lock of the year's
//   TODO file held by one workstation at a time, so two simultaneous draws
//   never give the same reference. The caller holds the due date's record
//   lock. nullopt (nothing written) when the reference lock or the write
//   fails; the caller tells the user.
// - NextItemReference gives the next row reference of a due date: one above
//   the highest row number present under `prefix`, 1 for the first. It
//   reserves nothing: its callers hold the due date's lock while they add
//   rows (the items editor), so one workstation at a time adds them.
#ifndef ZUBO_DUEDATES_CORE_SCRIFACT_H_
#define ZUBO_DUEDATES_CORE_SCRIFACT_H_

#include <optional>
#include <string>
#include <string_view>

namespace duedates {

class TODO;
class TOACT;

// `year`: the working year, four digits (its last two lead the reference).
std::optional<std::string> DrawDueDateReference(TODO& todo, std::string_view year);

std::string NextItemReference(TOACT& toact, std::string_view prefix);

}  // namespace duedates

#endif  // ZUBO_DUEDATES_CORE_SCRIFACT_H_
