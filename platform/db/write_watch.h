// A watcher of record writes: work that must be undone whole after a crash
// (a document's conversion) notes what each record held before the engine
// writes it. The watcher belongs to the thread that installs it; writes of
// other threads pass unseen.
#ifndef ZUBO_PLATFORM_DB_WRITE_WATCH_H_
#define ZUBO_PLATFORM_DB_WRITE_WATCH_H_

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/field.h"
#include "platform/db/status.h"

namespace db {

// One record about to be written: the fields whose value changes, with their
// value before (on disk) and after. An appended record was, before, the
// deleted blank the engine reserves (or nothing on disk yet).
struct RecordWrite {
  std::string path;  // the table's file
  uint32_t recno = 0;
  bool appended = false;
  bool deletedBefore = false, deletedAfter = false;
  struct Change {
    std::string field;
    Value before, after;
  };
  std::vector<Change> changes;
};

// Called before the write; a failure refuses the write (nothing written).
using WriteWatcher = std::function<Status(const RecordWrite&)>;

// Installs `watcher` for this thread ({} removes it); returns the one it replaces.
WriteWatcher SetWriteWatcher(WriteWatcher watcher);
// The thread's watcher (empty when none).
const WriteWatcher& CurrentWriteWatcher();

// Called once the record a write announced is in the table's file (before
// its index keys move), so that work that notes its writes can tell a write
// made from one only announced. Never called for a write that failed. It
// runs under the table's structure lock: it must not use the table itself.
using WrittenWatcher = std::function<void(const std::string& path, uint32_t recno)>;

// Installs `watcher` for this thread ({} removes it); returns the one it replaces.
WrittenWatcher SetWrittenWatcher(WrittenWatcher watcher);
const WrittenWatcher& CurrentWrittenWatcher();

// While it lives, this thread's writes pass unwatched (records that belong
// to no work, such as the notes of who holds a lock).
class UnwatchedWrites {
 public:
  UnwatchedWrites() : saved_(SetWriteWatcher({})), savedWritten_(SetWrittenWatcher({})) {}
  ~UnwatchedWrites() {
    SetWriteWatcher(std::move(saved_));
    SetWrittenWatcher(std::move(savedWritten_));
  }
  UnwatchedWrites(const UnwatchedWrites&) = delete;
  UnwatchedWrites& operator=(const UnwatchedWrites&) = delete;

 private:
  WriteWatcher saved_;
  WrittenWatcher savedWritten_;
};

}  // namespace db

#endif  // ZUBO_PLATFORM_DB_WRITE_WATCH_H_
