// The notes of the LOCK table of the working year: one row per record lock
// taken through the lock helpers, removed when the lock is given up. Rows
// left by a workstation that stopped without unlocking are removed at its
// operator's next login.
#ifndef ZUBO_DATA_LOCK_NOTES_H_
#define ZUBO_DATA_LOCK_NOTES_H_

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace data {

// The file name a note stores for a table path: its last component in
// lower case.
std::string LockNoteFile(std::string_view tablePath);

// Adds a note for each record of `added` and removes this operator's notes
// of `removed`, for the table file `file`. Nothing happens when no working
// year is set or its LOCK table does not open. The first write that fails
// ends the update (false): a note left behind is removed at the operator's
// next login.
bool UpdateLockNotes(const std::string& file, const std::set<uint32_t>& added,
                     const std::set<uint32_t>& removed);

// The operator of the newest note of `file`/`recno`.
std::optional<std::string> NotedHolder(const std::string& file, uint32_t recno);

}  // namespace data

#endif  // ZUBO_DATA_LOCK_NOTES_H_
