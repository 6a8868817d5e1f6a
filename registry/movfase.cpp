/*
 * Swaps one field between the current record and its neighbour in the active order, reading both
 * values first and writing only once both records are locked.
 */
#include "registry/movfase.h"

#include <string>
#include <variant>

#include "data/lockr.h"

namespace registry {

MoveOutcome MOVFASE(db::DbServer& table, std::string_view field, int step) {
  if (table.Eof() || (step != 1 && step != -1)) return MoveOutcome::kAtEnd;
  table.SuspendNotification();
  const uint32_t current = table.RecNo();
  const db::Value currentValue = table.FieldGet(field);
  table.Skip(step);
  // Stepping past an end has already moved the cursor, so it is put back before leaving.
  if (table.Eof() || table.Bof()) {
    table.GoTo(current);
    table.ResetNotification();
    return MoveOutcome::kAtEnd;
  }
  const uint32_t neighbour = table.RecNo();
  const db::Value neighbourValue = table.FieldGet(field);
  MoveOutcome outcome = MoveOutcome::kInUse;
  // The cursor is on the neighbour here, so the first call locks that record and the second adds
  // the original by its number.
  if (data::LOCKR(table, 2) && data::LOCKRR(table, 2, current)) {
    const bool ok = table.GoTo(neighbour) && table.FieldPut(field, currentValue) && table.Commit() &&
                    table.GoTo(current) && table.FieldPut(field, neighbourValue) && table.Commit();
    outcome = ok ? MoveOutcome::kMoved : MoveOutcome::kInUse;
  }
  data::UNLOCKR(table);
  table.GoTo(current);
  table.ResetNotification();
  table.NotifyFileChanged();
  return outcome;
}

}  // namespace registry
