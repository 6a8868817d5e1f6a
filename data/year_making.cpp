#include "data/year_making.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "base/folders.h"
#include "data/retry_clock.h"
#include "data/strufilapp.h"
#include "platform/db/file_lock.h"

namespace data {
namespace year_making_detail {

constexpr const char* kLockFile = "nuovoanno.lck";
constexpr const char* kStepsFile = "nuovoanno.stp";

// Writes `text` whole to `path` and to the disk before it returns.
bool WriteSynced(const std::string& path, const std::string& text, bool append) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0666);
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ok = ::fsync(fd) == 0 && ok;
  return ::close(fd) == 0 && ok;
}

int OpenLockFile(const std::string& dataFolder) {
  return ::open(shell::InFolder(dataFolder, kLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
}

}  // namespace year_making_detail

using namespace year_making_detail;

bool YearMade(const std::string& dataFolder, std::string_view year) {
  std::error_code ec;
  const std::string folder = shell::YearFolderOf(dataFolder, year);
  if (!std::filesystem::is_directory(folder, ec)) return false;
  // Any of them: a year made by an earlier version lacks the tables added
  // since until it is next opened, and a making stopped among its tables
  // is completed when the year is chosen.
  for (const TableDef& def : STRUFILAPP(2)) {
    if (def.folder != Folder::kYear) continue;
    if (std::filesystem::exists(shell::InFolder(folder, std::string(def.file) + ".tdz"), ec)) return true;
  }
  return false;
}

YearMakingLock::YearMakingLock(const std::string& dataFolder, int seconds, int shareSeconds)
    : fd_(OpenLockFile(dataFolder)) {
  if (fd_ < 0) return;
  // One making at a time first; then the work sharing the folder ends (the
  // shares are read locks on the open marker, this a write lock on it).
  if (!RetryFor(seconds, [this] { return db::TryRecordLock(fd_, 0).ok(); })) return;
  held_ = RetryFor(shareSeconds, [this] { return db::TryOpenMarker(fd_, true).ok(); });
  sharedElsewhere_ = !held_;
}

YearMakingLock::~YearMakingLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the description drops its locks
}

YearMakingShare::YearMakingShare(const std::string& dataFolder, int seconds) : fd_(OpenLockFile(dataFolder)) {
  if (fd_ < 0) return;
  held_ = RetryFor(seconds, [this] { return db::TryOpenMarker(fd_, false).ok(); });
}

YearMakingShare::~YearMakingShare() {
  if (fd_ >= 0) ::close(fd_);
}

std::string YearBeingMade(const std::string& dataFolder) {
  std::string latest;
  for (const std::string& year : shell::ScanYearFolders(dataFolder)) {
    if (YearSteps(shell::YearFolderOf(dataFolder, year)).Pending() && year > latest) latest = year;
  }
  return latest;
}

YearSteps::YearSteps(std::string yearFolder) : path_(shell::InFolder(yearFolder, kStepsFile)) {
  std::ifstream in(path_);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) done_.insert(line);
  }
}

bool YearSteps::Pending() const {
  std::error_code ec;
  return std::filesystem::exists(path_, ec);
}

bool YearSteps::Done(std::string_view step) const { return done_.find(step) != done_.end(); }

bool YearSteps::Begin() {
  done_.clear();
  return WriteSynced(path_, "", false);
}

bool YearSteps::Note(std::string_view step) {
  done_.emplace(step);
  return WriteSynced(path_, std::string(step) + "\n", true);
}

bool YearSteps::End() {
  std::error_code ec;
  done_.clear();
  return std::filesystem::remove(path_, ec) || !ec;
}

}  // namespace data
