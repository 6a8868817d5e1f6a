// The discount groups: the names offered by the group pickers, and the
// saving and deleting of a group by the groups window.
//
// Contract:
// - A group name is stored without its leading blanks and cut to 15
//   characters; a name equal (as stored) to an existing group is refused
//   with "Gruppo di Sconto già inserito", an empty one silently.
// - Deleting a group takes it away from every customer that holds it, each
//   customer locked for the moment of its change; a customer held by another
//   workstation keeps the group and is named in a warning. The group's rules
//   stay in the rule table under its name. Suppliers are not touched.
#ifndef ZUBO_PRICING_GRUPPI_LOGIC_H_
#define ZUBO_PRICING_GRUPPI_LOGIC_H_

#include <string>
#include <string_view>
#include <vector>

#include "pricing/tsconti.h"

namespace pricing {

inline constexpr const char* kNoGroup = "      -----  Nessuno  -----      ";

// Every group name padded to 30, in name order; the no-group entry first
// when `withNone`.
std::vector<std::string> BOXGRUPPI(bool withNone);

enum class GroupSave { kEmpty, kDuplicate, kWritten, kFailed };
GroupSave SaveGroup(GRUS& groups, std::string_view typed);

// Deletes the current group after the user's confirmation; false when the
// user declined or there is no current group.
bool DeleteGroup(GRUS& groups);

}  // namespace pricing

#endif  // ZUBO_PRICING_GRUPPI_LOGIC_H_
