// The making of a year shared by every workstation of the data folder: a
// year is made once, whoever asks for it, and its filling from the year
// before runs once.
//
// Contract:
// - A year exists once its folder holds the year's tables (any table of
//   group 2: a year made by an earlier version lacks those added since): a
//   bare folder, left by a making stopped before the tables, is no year yet
//   and may be made.
// - YearMakingLock is the one lock of the data folder under which a year is
//   made or its filling completed: two workstations never hold it at once,
//   and a program that stops drops it.
// - YearMakingShare is held by work that a making must not meet (a Ri.Ba.
//   flow, which marks its due dates in every year holding them): any number
//   at once, never while a making holds YearMakingLock. A making waits for
//   the shares standing when it asks (their work is short), and a share
//   asked during a making waits for it or is refused.
// - YearSteps is the making's own record, a file of the new year's folder
//   written before its tables: while it stands the making has not ended.
//   Each step that cannot run twice is noted once done, so that a making
//   cut short is completed from its first step not done, and none runs
//   twice over what it already did.
#ifndef ZUBO_DATA_YEAR_MAKING_H_
#define ZUBO_DATA_YEAR_MAKING_H_

#include <set>
#include <string>
#include <string_view>

namespace data {

// Whether the year folder `year` of `dataFolder` holds the year's tables.
bool YearMade(const std::string& dataFolder, std::string_view year);

class YearMakingLock {
 public:
  // Tries for up to `seconds` (the retry clock's rule), then waits up to
  // `shareSeconds` for the shares standing to end.
  explicit YearMakingLock(const std::string& dataFolder, int seconds = 5, int shareSeconds = kShareWait);
  ~YearMakingLock();
  YearMakingLock(const YearMakingLock&) = delete;
  YearMakingLock& operator=(const YearMakingLock&) = delete;
  bool Held() const { return held_; }
  // False when the lock's file could not be opened (a data folder that
  // cannot be written): nobody else holds it then.
  bool Opened() const { return fd_ >= 0; }
  // Not held because a share outlasted the wait (no other making holds it).
  bool SharedElsewhere() const { return sharedElsewhere_; }

  static constexpr int kShareWait = 60;

 private:
  int fd_ = -1;
  bool held_ = false;
  bool sharedElsewhere_ = false;
};

class YearMakingShare {
 public:
  // Tries for up to `seconds` (the retry clock's rule).
  explicit YearMakingShare(const std::string& dataFolder, int seconds = 5);
  ~YearMakingShare();
  YearMakingShare(const YearMakingShare&) = delete;
  YearMakingShare& operator=(const YearMakingShare&) = delete;
  // True when held, and when the lock's file could not be opened (no
  // making can hold it then either).
  bool Held() const { return held_ || fd_ < 0; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

// The year whose making stands unfinished in `dataFolder` (its steps
// record stands), the latest; "" when none.
std::string YearBeingMade(const std::string& dataFolder);

class YearSteps {
 public:
  // The record of the year folder `yearFolder` (with its trailing "/").
  explicit YearSteps(std::string yearFolder);

  // The making has started and not ended.
  bool Pending() const;
  bool Done(std::string_view step) const;
  // Starts the record (no step done); false when it cannot be written.
  bool Begin();
  // Notes `step` as done, on disk before it returns; false when it could
  // not be written.
  bool Note(std::string_view step);
  // The making has ended: the record goes.
  bool End();

 private:
  std::string path_;
  std::set<std::string, std::less<>> done_;
};

// Runs `step` unless it was done, then notes it; `steps` null runs it.
template <typename F>
void RunStepOnce(YearSteps* steps, std::string_view name, F&& step) {
  if (steps != nullptr && steps->Done(name)) return;
  step();
  if (steps != nullptr) steps->Note(name);
}

}  // namespace data

#endif  // ZUBO_DATA_YEAR_MAKING_H_
