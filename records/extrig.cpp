/*
 * Finds, copies and deletes row extensions by their line key. Copy and delete both start from
 * SeekExtension and work on the record it leaves the table on.
 */
#include "records/extrig.h"

#include <vector>

#include "data/lockr.h"
#include "platform/rt/text.h"

namespace documents {

bool SeekExtension(EXTRIG& table, std::string_view key) {
  if (rt::AllTrim(key).empty()) {
    // Steps past the last record, so a blank key ends at end of file like a failed search.
    table.GoBottom();
    table.Skip(1);
    return false;
  }
  if (!table.SetOrder("NRIGA")) return false;
  return table.Seek(rt::PadR(key, kRowKeyWidth)) && table.Found();
}

ExtResult CopyExtension(EXTRIG& table, std::string_view fromKey, std::string_view toKey, uint32_t* newRecno) {
  if (!SeekExtension(table, fromKey)) return ExtResult::kNone;
  std::vector<db::Value> values;
  const int count = table.FieldCount();
  // Read before Append moves the table off the source. Field 1 is the key, so field 2 lands in
  // values[0], hence `pos - 2` below.
  for (int pos = 2; pos <= count; ++pos) values.push_back(table.FieldGet(pos));
  if (!table.Append()) return ExtResult::kFailed;
  bool ok = table.NRIGA(toKey);
  for (int pos = 2; ok && pos <= count; ++pos) ok = table.FieldPut(pos, values[pos - 2]);
  if (ok) ok = table.Commit();
  if (!ok) {
    table.Delete();
    table.Commit();
    return ExtResult::kFailed;
  }
  if (newRecno != nullptr) *newRecno = table.RecNo();
  return ExtResult::kDone;
}

ExtResult DeleteExtension(EXTRIG& table, std::string_view key, unsigned timeoutSeconds) {
  if (!SeekExtension(table, key)) return ExtResult::kNone;
  const uint32_t recno = table.RecNo();
  // A caller that locked the record beforehand (a deletion that locks all it
  // will change first) keeps its locks.
  const bool held = table.IsLocked(recno);
  // UNLOCKR names no record and would drop the caller's other locks too, so it runs only when the
  // lock was taken here.
  if (!held && !data::LOCKRR(table, timeoutSeconds, recno)) return ExtResult::kLocked;
  const bool ok = table.Delete() && table.Commit();
  if (!held) data::UNLOCKR(table);
  return ok ? ExtResult::kDone : ExtResult::kFailed;
}

}  // namespace documents
