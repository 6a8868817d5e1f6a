// MOVFASE: moves the current record one place down (+1) or up (-1) in a
// sequence kept in a text field (a contact's position P), by swapping the
// field's value with the neighbour's in the current order and scope.
//
// Contract:
// - At either end of the sequence nothing changes (false).
// - Both records are locked (2 s each) before either is written; when one
//   lock cannot be had nothing is written, the locks are released and the
//   result is false: two workstations moving rows at once never leave two
//   rows on the same place.
// - The table stays on the moved record; notifications are suspended for
//   the swap and the table's windows are told the file changed afterwards.
#ifndef ZUBO_REGISTRY_MOVFASE_H_
#define ZUBO_REGISTRY_MOVFASE_H_

#include <string_view>

#include "platform/db/dbserver.h"

namespace registry {

enum class MoveOutcome { kMoved, kAtEnd, kInUse };

MoveOutcome MOVFASE(db::DbServer& table, std::string_view field, int step);

}  // namespace registry

#endif  // ZUBO_REGISTRY_MOVFASE_H_
