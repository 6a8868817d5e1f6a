// The bank return files whose outcome was recorded, each known by its
// identity (ReturnFlowReading::identity, a digest of its records), so that a
// file picked again, renamed or copied, changes nothing. Each year keeps the
// files it recorded in a list of its own in its year folder
// ("ribaesiti.txt"), beside the register that holds their outcome flows,
// and, like the register, never carried into the next year: a file is
// known as recorded when the list of the working year or of an earlier
// year that has a folder holds it.
//
// The caller holds the register's file lock: it is what makes the reading
// and the writing of the list one step.
#ifndef ZUBO_RIBA_RETURN_FILES_H_
#define ZUBO_RIBA_RETURN_FILES_H_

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

// One year's list as read.
struct ReturnFileList {
  std::string path;
  std::vector<RecordedReturnFile> files;
  // -1: read whole (or there is none); 0: the file cannot be read; else the
  // first line that is not as it should be, and `why`.
  int badLine = -1;
  std::string why;
  bool Read() const { return badLine < 0; }
};

// The list of the year folder `yearFolder` (ends "/").
ReturnFileList ReadReturnFileList(const std::string& yearFolder);

// The lists of the working year `workingYear` (the current year folder) and
// of every earlier year with a folder in the data folder, the working
// year's first; the reading stops at the first list that cannot be read,
// which is then the last.
std::vector<ReturnFileList> ReturnFileListsUpTo(const std::string& workingYear);

// What is wrong with a list that could not be read, and how to mend it.
std::string ReturnFileListFault(const ReturnFileList& list);

// Adds `file` to the working year's list, unless its identity is there
// already; false when the list could not be written (it is then as it was).
bool KeepRecordedReturnFile(const RecordedReturnFile& file);

}  // namespace riba

#endif  // ZUBO_RIBA_RETURN_FILES_H_
