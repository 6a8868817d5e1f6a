#include "data/record_write.h"

#include <vector>

#include "data/held_record.h"
#include "data/lockr.h"

namespace data {
namespace record_write_internal {

std::vector<db::Value> Snapshot(const db::DbServer& table) {
  std::vector<db::Value> values;
  for (int pos = 1; pos <= table.FieldCount(); ++pos) values.push_back(table.FieldGet(pos));
  return values;
}

void PutBack(db::DbServer& table, const std::vector<db::Value>& values) {
  for (size_t i = 0; i < values.size(); ++i) table.FieldPut(static_cast<int>(i) + 1, values[i]);
}

}  // namespace record_write_internal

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
  const std::vector<db::Value> before = record_write_internal::Snapshot(table);
  WriteResult result = WriteResult::kWritten;
  if (!fill(table)) {
    record_write_internal::PutBack(table, before);
    result = WriteResult::kFailed;
  }
  if (!table.Commit()) result = WriteResult::kFailed;
  return result;
}

WriteResult DeleteRecord(db::DbServer& table) {
  if (table.Eof()) return WriteResult::kFailed;
  if (!data::LOCKR(table, 5)) return WriteResult::kLocked;
  const bool ok = table.Delete() && table.Commit();
  return data::UNLOCKR(table) && ok ? WriteResult::kWritten : WriteResult::kFailed;
}

}  // namespace data
