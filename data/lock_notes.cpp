#include "data/lock_notes.h"

#include "base/globals.h"
#include "data/table_folders.h"
#include "platform/db/dbserver.h"
#include "platform/db/write_watch.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace data {
namespace lock_notes_internal {

constexpr int kFileWidth = 20;
constexpr int kOperatorWidth = 15;
// Up to so many notes are written one by one, each under its record's lock
// alone, so that another desk's note is never refused meanwhile.
constexpr size_t kFewNotes = 32;

// The LOCK table of the working year, opened without the post-open check:
// a missing table must not show a box every time a record is locked.
bool OpenNotes(db::DbServer& notes) {
  const std::string& year = CurrentTableFolders().year;
  if (year.empty()) return false;
  if (!notes.OpenIn(year, "lock")) return false;
  return notes.SetOrder("FILEREC");
}

std::string NoteKey(const std::string& file, uint32_t recno) {
  return rt::PadR(file, kFileWidth) + rt::Str(recno, 10, 0);
}

std::string Text(const db::Value& v) {
  const auto* s = std::get_if<std::string>(&v);
  return s != nullptr ? *s : std::string();
}

std::string RowKey(const db::DbServer& notes) {
  const db::Value nrec = notes.FieldGet("NREC");
  const auto* n = std::get_if<double>(&nrec);
  return Text(notes.FieldGet("FILE")) + rt::Str(n != nullptr ? *n : 0, 10, 0);
}

}  // namespace lock_notes_internal

std::string LockNoteFile(std::string_view tablePath) {
  const size_t slash = tablePath.find_last_of("/\\");
  return rt::Lower(slash == std::string_view::npos ? tablePath : tablePath.substr(slash + 1));
}

bool UpdateLockNotes(const std::string& file, const std::set<uint32_t>& added,
                     const std::set<uint32_t>& removed) {
  using namespace lock_notes_internal;
  if (added.empty() && removed.empty()) return true;
  // The notes say who holds a record now: they are no part of any work a
  // watcher of writes may have to undo.
  const db::UnwatchedWrites unwatched;
  db::DbServer notes;
  if (!OpenNotes(notes)) return true;
  const std::string me = rt::PadR(shell::Glob().operatorName, kOperatorWidth);
  // Many notes at once (a print's entries) are written under the file lock,
  // their index changes once at its end (another desk's note meanwhile waits
  // or goes unwritten, as a note may); the lock refused, one by one.
  const bool whole = added.size() + removed.size() > kFewNotes && notes.FLock();
  const auto release = [&] {
    if (!whole) notes.Unlock();
  };
  // A write that fails ends the work: the cursor cannot leave a record whose
  // change it could not write, and a walk that retried it would never end.
  for (const uint32_t recno : removed) {
    const std::string key = NoteKey(file, recno);
    for (bool found = notes.Seek(key); found && !notes.Eof() && RowKey(notes) == key;) {
      if (Text(notes.FieldGet("OPERATORE")) == me) {
        if (!notes.Delete() || !notes.Commit()) return false;
        release();
      }
      if (!notes.Skip(1) && !notes.Eof()) return false;
    }
  }
  for (const uint32_t recno : added) {
    if (!notes.Append()) return false;
    const bool written = notes.FieldPut("OPERATORE", me) && notes.FieldPut("FILE", file) &&
                         notes.FieldPut("NREC", static_cast<double>(recno)) && notes.Commit();
    release();
    if (!written) return false;
  }
  return !whole || notes.Unlock();
}

std::optional<std::string> NotedHolder(const std::string& file, uint32_t recno) {
  using namespace lock_notes_internal;
  db::DbServer notes;
  if (!OpenNotes(notes)) return std::nullopt;
  if (!notes.Seek(NoteKey(file, recno), false, true)) return std::nullopt;
  return rt::RTrim(Text(notes.FieldGet("OPERATORE")));
}

}  // namespace data
