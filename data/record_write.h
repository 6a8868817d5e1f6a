// Writing one record of a shared code table so that another workstation never
// sees half of it and a failure never leaves a half-written or blank record.
//
// Contract:
// - AppendRecord appends, fills and commits under the lock that the append
//   itself holds (nobody else can lock a record that did not exist), so the
//   new record is whole when others first see it. When the append fails
//   nothing is written; when filling or committing fails the appended
//   record is deleted again. When that deletion fails too, `takenBack`
//   (when given) is set false: the record may stay, at the table's RecNo().
// - UpdateRecord and DeleteRecord lock the current record first with LOCKR
//   (retried every 500 ms up to 5 s). Without the lock nothing changes and
//   the result is kLocked; the caller tells the user. When filling fails
//   nothing is committed: the fields already changed are forgotten (the
//   table shows the record as the disk holds it) and never written, not
//   even by the table's next move.
// - UpdateRecord reads the record again under its lock: one that another
//   workstation deleted meanwhile is left as it is, nothing is written and
//   the result is kDeleted; the caller tells the user.
// - Every record lock these take is released before they return; the
//   table's other locks are released too (LOCKR keeps one lock per table).
//   When releasing them finds a write that failed (what the table's file
//   lock held back, see UNLOCKR), the result is kFailed, and an appended
//   record that was committed stays (`takenBack` false).
// - `fill` writes the fields of the current record and returns false when a
//   value is refused.
#ifndef ZUBO_DATA_RECORD_WRITE_H_
#define ZUBO_DATA_RECORD_WRITE_H_

#include <functional>

#include "platform/db/dbserver.h"

namespace data {

enum class WriteResult { kWritten, kLocked, kFailed, kDeleted };

using RecordFill = std::function<bool(db::DbServer& table)>;

WriteResult AppendRecord(db::DbServer& table, const RecordFill& fill, bool* takenBack = nullptr);
WriteResult UpdateRecord(db::DbServer& table, const RecordFill& fill);
WriteResult DeleteRecord(db::DbServer& table);

}  // namespace data

#endif  // ZUBO_DATA_RECORD_WRITE_H_
