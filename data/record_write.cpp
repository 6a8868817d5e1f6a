#include "data/record_write.h"

#include "data/held_record.h"
#include "data/lockr.h"

namespace data {

WriteResult AppendRecord(db::DbServer& table, const RecordFill& fill, bool* takenBack) {
  if (takenBack) *takenBack = true;
  if (!table.Append()) return WriteResult::kFailed;
  if (fill(table) && table.Commit()) {
    if (data::UNLOCKR(table)) return WriteResult::kWritten;
    // Committed, but what the file lock held back was not written.
    if (takenBack) *takenBack = false;
    return WriteResult::kFailed;
  }
  // The record is still this object's own: take it away again. A commit
  // that failed may have left part of it on disk, and the take-back can
  // fail as well (a full disk): the caller is told.
  const bool deleted = table.Delete() && table.Commit();
  if (takenBack) *takenBack = deleted;
  data::UNLOCKR(table);
  return WriteResult::kFailed;
}

WriteResult UpdateRecord(db::DbServer& table, const RecordFill& fill) {
  if (table.Eof()) return WriteResult::kFailed;
  if (!data::LOCKR(table, 5)) return WriteResult::kLocked;
  // The lock read the record again: what another workstation deleted is
  // not written back to life.
  if (table.Deleted()) {
    data::UNLOCKR(table);
    return WriteResult::kDeleted;
  }
  WriteResult result = WriteHeldRecord(table, fill);
  if (!data::UNLOCKR(table)) result = WriteResult::kFailed;
  return result;
}

WriteResult WriteHeldRecord(db::DbServer& table, const RecordFill& fill) {
  if (table.Eof()) return WriteResult::kFailed;
  if (!fill(table)) {
    // Refused, it writes nothing: not the fields already changed, nor the
    // values read put back, which the table would store in its own form
    // (a blank number as 0,00), nor anything at the table's next move.
    table.Discard();
    return WriteResult::kFailed;
  }
  return table.Commit() ? WriteResult::kWritten : WriteResult::kFailed;
}

WriteResult DeleteRecord(db::DbServer& table) {
  if (table.Eof()) return WriteResult::kFailed;
  if (!data::LOCKR(table, 5)) return WriteResult::kLocked;
  const bool ok = table.Delete() && table.Commit();
  return data::UNLOCKR(table) && ok ? WriteResult::kWritten : WriteResult::kFailed;
}

}  // namespace data
