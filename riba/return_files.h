// The bank return files whose outcome was recorded in the working year,
// each known by its identity (ReturnFlowReading::identity, a digest of its
// records), so that a file picked again, renamed or copied, changes nothing.
// They are kept in a file of their own in the year folder
// ("ribaesiti.txt"), beside the register that holds their outcome flows,
// and, like the register, never carried into the next year.
//
// The caller holds the register's file lock: it is what makes the reading
// and the writing of the list one step.
#ifndef ZUBO_RIBA_RETURN_FILES_H_
#define ZUBO_RIBA_RETURN_FILES_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace riba {

// The list's file name in the year folder.
inline constexpr std::string_view kRecordedReturnFilesName = "ribaesiti.txt";

struct RecordedReturnFile {
  std::string flow;      // the outcome flow that recorded it
  std::string identity;  // its digest
  std::string name;      // its name when it was picked
};

// Every return file recorded; nullopt when the list exists and cannot be
// read (nothing can then be said of a file).
std::optional<std::vector<RecordedReturnFile>> RecordedReturnFiles();

// Adds `file` to the list, unless its identity is there already; false when
// the list could not be written (it is then as it was).
bool KeepRecordedReturnFile(const RecordedReturnFile& file);

}  // namespace riba

#endif  // ZUBO_RIBA_RETURN_FILES_H_
