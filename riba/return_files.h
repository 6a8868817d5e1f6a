// The bank return files whose outcome was recorded, each known by its
// identity (ReturnFlowReading::identity, a digest of its records), so that a
// file picked again, renamed or copied, changes nothing. Each year keeps the
// files it recorded in a list of its own in its year folder
// ("ribaesiti.txt"), beside the register that holds their outcome flows,
// and, like the register, never carried into the next year: a file is
// known as recorded when the list of any year that has a folder holds it,
// whichever year read it first.
//
// The caller holds the register's file lock and the data folder's
// ReturnFilesHold: they are what makes the reading of every year's list and
// the writing of its own one step, so that two workstations reading one
// file in two years record it once.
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
  std::string year;
  std::string folder;  // the year's folder (ends "/")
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
// of every other year with a folder in the data folder, the working year's
// first, then the later years and the earlier ones, nearest first; the
// reading stops at the first list that cannot be read, which is then the
// last.
std::vector<ReturnFileList> ReturnFileListsOfEveryYear(const std::string& workingYear);

// What is wrong with a list that could not be read, and how to mend it.
std::string ReturnFileListFault(const ReturnFileList& list);

// Adds `file` to the working year's list, unless its identity is there
// already; false when the list could not be written (it is then as it was).
bool KeepRecordedReturnFile(const RecordedReturnFile& file);

// The data folder's hold over the recording of return files, whatever the
// year: one workstation at a time looks at every year's list and notes a
// file in its own. A program that stops drops it.
class ReturnFilesHold {
 public:
  // Tries for up to `seconds` (the retry clock's rule). Held at once
  // without a data folder, where no other year is seen; never held when
  // its file in the data folder cannot be opened.
  explicit ReturnFilesHold(const std::string& dataFolder, int seconds = 15);
  ~ReturnFilesHold();
  ReturnFilesHold(const ReturnFilesHold&) = delete;
  ReturnFilesHold& operator=(const ReturnFilesHold&) = delete;
  bool Held() const { return held_; }
  // False when its file could not be opened.
  bool Opened() const { return held_ || fd_ >= 0; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

// The hold's file in the data folder.
inline constexpr std::string_view kReturnFilesHoldName = "ribaesiti.lck";

}  // namespace riba

#endif  // ZUBO_RIBA_RETURN_FILES_H_
