// An appended record whose commit meets a failing disk: a write failing at
// each write of the commit (the record under the deletion mark, the mark,
// the index), then at each write of the retries that follow (Unlock, the end
// of a batch). Whatever the writer was told is what the disk holds: a record
// told committed is live and whole; one told failed is never live and
// different, nor a deleted record carrying fields (which a reader would take
// for a committed record that was deleted); and once told failed it is never
// told done later by an object that wrote nothing since.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/db/dbserver.h"
#include "platform/db/dbserver_test_util.h"
#include "platform/db/storage_test_util.h"
#include "platform/rt/text.h"
#include "platform/testing/tempdir.h"

namespace db::dbtest {
namespace {

// How the writer holds the table while it appends.
enum class Hold {
  kRecordLock,       // shared: the record reserved deleted at Append
  kFileLockAfter,    // reserved as above, then the file lock: a batch
  kFileLockBefore,   // under the file lock: the record written whole
};

const char* NameOf(Hold h) {
  switch (h) {
    case Hold::kRecordLock:
      return "record lock";
    case Hold::kFileLockAfter:
      return "file lock taken after the append";
    case Hold::kFileLockBefore:
      return "file lock";
  }
  return "?";
}

bool PutNewFields(DbServer& t) {
  return t.FieldPut("CODE", std::string("NEW")) && t.FieldPut("NAME", std::string("Nuovo")) &&
         t.FieldPut("QTY", 4.0) && t.FieldPut("CAUSALE", std::string("APP"));
}

std::string RecordBytes(const std::string& path, uint32_t recno) {
  const RecordPlace at = PlaceOf(path, recno);
  const std::string file = testing_support::ReadFileBytes(path);
  return at.offset + at.length <= file.size() ? file.substr(at.offset, at.length) : std::string();
}

// The count of records in the table's header.
uint32_t RecordsOnDisk(const std::string& path) {
  const std::string head = testing_support::ReadFileBytes(path).substr(0, 8);
  uint32_t n = 0;
  for (int i = 3; i >= 0 && head.size() == 8; --i) n = n << 8 | static_cast<uint8_t>(head[4 + i]);
  return n;
}

// The deleted blank Append reserves: a record never committed.
bool DeletedBlank(const std::string& bytes) {
  return !bytes.empty() && bytes[0] == '*' && bytes.find_first_not_of(' ', 1) == std::string::npos;
}

// What one run of the writer was told, and what the disk holds after.
struct Outcome {
  bool commit = false;      // Commit()
  bool unlock = false;      // Unlock() after it
  bool askedAgain = false;  // Commit() and Unlock() once more, nothing changed since
  bool eof = false;         // the writer's cursor after all that
  uint32_t recno = 0;
  std::string bytes;        // the record on disk ("" past the count)
  db::Status index;         // the tags against the records, by another object
  bool found = false;       // its seek of the record's code
  // What each write of the commit, and of the Unlock after it, touched.
  std::vector<int> commitWrites, unlockWrites;
};

// What a write did to the appended record, seen right after it.
enum WriteKind { kOther = 0, kRecord = 1, kMark = 2 };

// (Another write: the journal, the index, the table's growth.)
const char* KindName(int k) { return k == kRecord ? "record" : k == kMark ? "mark" : "other"; }

WriteKind KindOf(const std::string& before, const std::string& after) {
  if (after == before) return kOther;
  const bool cleared = !before.empty() && before[0] == '*' && !after.empty() && after[0] == ' ';
  return cleared && after.substr(1) == before.substr(1) ? kMark : kRecord;
}

// Appends on a fresh sample the way `hold` says; the commit's `commitFail`th
// write fails (0: none), and the `unlockFail`th write of the Unlock that
// follows (the retry of a failed commit, the end of a batch).
Outcome AppendAndCommit(Hold hold, int commitFail, int unlockFail) {
  testing_support::TempDir dir;
  const std::string path = MakeSample(dir);
  Outcome out;
  DbServer t;
  EXPECT_TRUE(t.Open(path));
  if (hold == Hold::kFileLockBefore) {
    EXPECT_TRUE(t.FLock());
  }
  EXPECT_TRUE(t.Append()) << t.Status().ToString();
  if (hold == Hold::kFileLockAfter) {
    EXPECT_TRUE(t.FLock());
  }
  EXPECT_TRUE(PutNewFields(t));
  out.recno = t.RecNo();
  std::string seen = RecordBytes(path, out.recno);
  std::vector<int>* kinds = &out.commitWrites;
  write_faults::SetAfterWrite([&] {
    const std::string now = RecordBytes(path, out.recno);
    kinds->resize(static_cast<size_t>(write_faults::Counted()), kOther);
    kinds->back() = KindOf(seen, now);
    seen = now;
  });
  write_faults::FailOnce(commitFail, EIO);
  out.commit = t.Commit();
  out.commitWrites.resize(static_cast<size_t>(write_faults::Counted()), kOther);
  kinds = &out.unlockWrites;
  write_faults::FailOnce(unlockFail, EIO);
  out.unlock = t.Unlock();
  out.unlockWrites.resize(static_cast<size_t>(write_faults::Counted()), kOther);
  write_faults::FailOnce(0, 0);
  write_faults::SetAfterWrite({});
  // A writer told of a failure asks again without changing anything.
  out.askedAgain = t.Commit() || t.Unlock();
  out.eof = t.Eof();
  out.bytes = out.recno <= RecordsOnDisk(path) ? RecordBytes(path, out.recno) : std::string();
  // Another object's first step mends what the failure left in the index.
  DbServer other;
  EXPECT_TRUE(other.Open(path) && other.GoTo(1)) << other.Status().ToString();
  out.index = other.CheckIndexes();
  out.found = other.SetOrder("CODE") && other.Seek(Value(std::string("NEW"))) && other.RecNo() == out.recno;
  return out;
}

std::string Shown(const std::string& bytes, const std::string& sound) {
  if (bytes.empty()) return "not in the file";
  if (bytes == sound) return "live, whole";
  if (bytes.substr(1) == sound.substr(1)) return std::string("'") + bytes[0] + "' + its fields";
  if (DeletedBlank(bytes)) return std::string("'") + bytes[0] + "' + blanks";
  return std::string("'") + bytes[0] + "' + other bytes";
}

// Checks one outcome against what the writer was told: every "done" (the
// commit, the Unlock after it, or either asked again) stands for the record
// live and whole.
void CheckOutcome(const Outcome& o, const std::string& sound, const std::string& where) {
  EXPECT_TRUE(o.index.ok()) << where << ": " << o.index.ToString();
  // The record is found by its key exactly when it is there to find.
  EXPECT_EQ(o.found, o.bytes == sound) << where;
  if (o.commit || o.unlock || o.askedAgain) {
    EXPECT_EQ(o.bytes, sound) << where << ": told committed, on disk " << Shown(o.bytes, sound);
    return;
  }
  // Never a deleted record with the fields (a committed record deleted, to
  // every reader); live only whole (the record and its mark were written,
  // a write of the index failed).
  EXPECT_TRUE(o.bytes.empty() || o.bytes == sound || DeletedBlank(o.bytes))
      << where << ": told failed, on disk " << Shown(o.bytes, sound);
  // The writer's cursor never stands on the append it was told failed.
  if (o.bytes != sound) {
    EXPECT_TRUE(o.eof) << where;
  }
}

TEST(DbServerFailedAppend, EveryWriteOfTheCommitAndOfItsRetryFailingLeavesWhatTheWriterWasTold) {
  for (const Hold hold : {Hold::kRecordLock, Hold::kFileLockAfter, Hold::kFileLockBefore}) {
    const Outcome unfailed = AppendAndCommit(hold, 0, 0);
    ASSERT_TRUE(unfailed.commit && unfailed.unlock) << NameOf(hold);
    const std::string& sound = unfailed.bytes;
    ASSERT_FALSE(sound.empty());
    ASSERT_EQ(sound[0], ' ');
    const std::vector<int>& commitWrites = unfailed.commitWrites;
    ASSERT_GT(commitWrites.size(), 1u) << NameOf(hold);
    std::printf("%s: %zu writes in the commit\n", NameOf(hold), commitWrites.size());
    std::printf("  %-18s %-18s %-7s %-7s %-6s %s\n", "commit fails at", "unlock fails at", "Commit", "Unlock",
                "again", "record on disk");
    for (int c = 0; c <= static_cast<int>(commitWrites.size()); ++c) {
      const Outcome first = c == 0 ? unfailed : AppendAndCommit(hold, c, 0);
      const std::vector<int>& unlockWrites = first.unlockWrites;
      for (int u = c == 0 ? 1 : 0; u <= static_cast<int>(unlockWrites.size()); ++u) {
        const Outcome o = u == 0 ? first : AppendAndCommit(hold, c, u);
        const std::string cAt = c == 0 ? std::string("-") : std::to_string(c) + " (" + KindName(commitWrites[c - 1]) + ")";
        const std::string uAt = u == 0 ? std::string("-") : std::to_string(u) + " (" + KindName(unlockWrites[u - 1]) + ")";
        const std::string where = std::string(NameOf(hold)) + ", commit fails at " + cAt + ", unlock at " + uAt;
        std::printf("  %-18s %-18s %-7s %-7s %-6s %s\n", cAt.c_str(), uAt.c_str(), o.commit ? "true" : "false",
                    o.unlock ? "true" : "false",
                    o.commit || o.unlock ? "-" : o.askedAgain ? "true" : "false", Shown(o.bytes, sound).c_str());
        CheckOutcome(o, sound, where);
      }
    }
  }
}

// ---- a storm of failing writes among sound writers and readers ----

// One append as its writer saw it: the code it gave and whether any answer
// (Commit, or Unlock after a failed one, or either asked again) said done.
struct StormAppend {
  char code[8] = {};
  uint8_t told = 0;
};

std::string StormCode(int writer, uint32_t i) {
  static const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string code = "W" + std::to_string(writer);
  for (uint32_t d = 36 * 36 * 36; d > 0; d /= 36) code += digits[i / d % 36];
  return code;
}

std::string StormName(const std::string& code) { return "N" + code; }

double StormQty(uint32_t i) { return static_cast<double>(i % 997); }

// Appends until `deadline`, one commit each, now and then a burst under the
// file lock; a failing writer's writes fail with EIO at random (one write of
// a commit, one of the Unlock after a failed one). Every append is reported
// on `fd` with what the writer was told.
[[noreturn]] void StormWriter(const std::string& path, int writer, bool failing, int fd,
                              std::chrono::steady_clock::time_point deadline) {
  std::mt19937 rng(static_cast<unsigned>(writer) * 7919u + 17u);
  DbServer t;
  if (!t.Open(path)) ::_exit(1);
  const auto arm = [&](unsigned odds) {
    write_faults::FailOnce(failing && rng() % odds == 0 ? 1 + static_cast<int>(rng() % 14) : 0, EIO);
  };
  int burst = 0;
  for (uint32_t i = 0; std::chrono::steady_clock::now() < deadline; ++i) {
    if (burst == 0 && rng() % 40 == 0 && t.FLock()) burst = 1 + static_cast<int>(rng() % 6);
    StormAppend a;
    const std::string code = StormCode(writer, i);
    std::snprintf(a.code, sizeof a.code, "%s", code.c_str());
    if (!t.Append()) {
      // Another's file lock: the next one.
      t.Unlock();
      burst = 0;
      continue;
    }
    if (!t.FieldPut("CODE", code) || !t.FieldPut("NAME", StormName(code)) || !t.FieldPut("QTY", StormQty(i)))
      ::_exit(2);
    arm(3);
    bool told = t.Commit();
    write_faults::FailOnce(0, 0);
    if (!told || burst <= 1) {
      arm(2);
      const bool unlocked = t.Unlock();
      write_faults::FailOnce(0, 0);
      told = told || unlocked;
      burst = 0;
    } else {
      --burst;
    }
    // Told of a failure, the writer asks once more.
    if (!told) told = t.Commit() || t.Unlock();
    a.told = told ? 1 : 0;
    if (::write(fd, &a, sizeof a) != sizeof a) ::_exit(3);
  }
  // What a burst under the file lock holds (its commits were told done).
  t.Unlock();
  ::_exit(0);
}

// Walks every tag, again and again, until `deadline`; some may write (and
// so mend what a failed writer left), some are read-only.
[[noreturn]] void StormReader(const std::string& path, bool readOnly, std::chrono::steady_clock::time_point deadline) {
  DbServer t;
  if (!t.Open(path, true, readOnly)) ::_exit(1);
  while (std::chrono::steady_clock::now() < deadline) {
    for (int o = 1; o <= t.OrderCount() && std::chrono::steady_clock::now() < deadline; ++o) {
      t.SetOrder(o);
      for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      }
    }
  }
  ::_exit(0);
}

// Seconds the storm lasts: ZUBO_APPEND_STORM_SECONDS, else a few.
int StormSeconds() {
  const char* env = std::getenv("ZUBO_APPEND_STORM_SECONDS");
  const int n = env != nullptr ? std::atoi(env) : 0;
  return n > 0 ? n : 6;
}

TEST(DbServerFailedAppend, AStormOfFailingWritesLeavesEveryAppendToldDoneLiveAndWhole) {
  constexpr uint32_t kRecords = 10000;
  testing_support::TempDir dir;
  const std::string path = dir.file("storm.tdz");
  ASSERT_TRUE(DbServer::Create(path, SampleFields()).ok());
  {
    DbServer t;
    ASSERT_TRUE(t.Open(path, false));
    AddSampleTags(t);
    for (uint32_t i = 0; i < kRecords; ++i) {
      ASSERT_TRUE(t.Append() && t.FieldPut("CODE", "S" + std::to_string(i % 4999)) &&
                  t.FieldPut("NAME", "R" + std::to_string(i * 7919 % 10007)) && t.FieldPut("QTY", double(i % 211)) &&
                  t.Commit())
          << t.Status().ToString();
    }
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(StormSeconds());
  constexpr int kFailing = 3, kSound = 2, kReaders = 6;
  std::vector<pid_t> children;
  std::vector<int> reports;
  for (int w = 0; w < kFailing + kSound; ++w) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      StormWriter(path, w, w < kFailing, fds[1], deadline);
    }
    ::close(fds[1]);
    reports.push_back(fds[0]);
    children.push_back(pid);
  }
  for (int r = 0; r < kReaders; ++r) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) StormReader(path, r % 2 == 1, deadline);
    children.push_back(pid);
  }
  // Each writer's reports, read while it writes (a full pipe would stop it).
  std::map<std::string, bool> told;
  std::vector<pollfd> open;
  for (const int fd : reports) open.push_back({fd, POLLIN, 0});
  while (!open.empty()) {
    ASSERT_GT(::poll(open.data(), open.size(), -1), 0);
    for (size_t i = 0; i < open.size();) {
      StormAppend a;
      if (open[i].revents == 0) {
        ++i;
      } else if (::read(open[i].fd, &a, sizeof a) == sizeof a) {
        told[a.code] = a.told != 0;
        open[i++].revents = 0;
      } else {
        ::close(open[i].fd);
        open.erase(open.begin() + static_cast<long>(i));
      }
    }
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child " << pid << " ended with " << status;
  }

  // The disk, record by record.
  DbServer t;
  ASSERT_TRUE(t.Open(path)) << t.Status().ToString();
  ASSERT_TRUE(t.GoTo(1)) << t.Status().ToString();
  std::map<std::string, uint32_t> live;
  int deletedWithFields = 0, toldButMissing = 0, toldFailedLive = 0;
  for (uint32_t n = kRecords + 1; n <= t.LastRec(); ++n) {
    ASSERT_TRUE(t.GoTo(n));
    const std::string code = rt::RTrim(Text(t.FieldGet("CODE")));
    if (t.Deleted()) {
      if (!code.empty()) {
        ++deletedWithFields;
        ADD_FAILURE() << "record " << n << " deleted with its fields (" << code << "), told "
                      << (told.contains(code) && told[code] ? "done" : "failed");
      }
      continue;
    }
    EXPECT_FALSE(live.contains(code)) << code << " twice";
    live[code] = n;
    EXPECT_EQ(rt::RTrim(Text(t.FieldGet("NAME"))), StormName(code)) << "record " << n;
  }
  int done = 0, failed = 0;
  for (const auto& [code, ok] : told) {
    (ok ? done : failed) += 1;
    if (ok && !live.contains(code)) {
      ++toldButMissing;
      ADD_FAILURE() << code << " told committed, not live";
    }
    if (!ok && live.contains(code)) ++toldFailedLive;
  }
  EXPECT_TRUE(t.CheckIndexes().ok()) << t.CheckIndexes().ToString();
  ASSERT_TRUE(t.SetOrder("CODE"));
  for (const auto& [code, recno] : live) {
    EXPECT_TRUE(t.Seek(Value(code)) && t.RecNo() == recno) << code;
  }
  // A reader of the file format alone finds the same live records.
  if (::access("/usr/bin/python3", X_OK) == 0) {
    const auto read = storage_test::RunPython(dir, storage_test::kDbfreadDump, path);
    ASSERT_EQ(read.exitCode, 0) << read.output;
    const auto lines = static_cast<size_t>(std::count(read.output.begin(), read.output.end(), '\n'));
    EXPECT_EQ(lines, kRecords + live.size());
  }
  std::printf("storm of %d s: %zu appends, %d told done, %d told failed (%d of them live), %zu live; "
              "told done but not live: %d, deleted with fields: %d\n",
              StormSeconds(), told.size(), done, failed, toldFailedLive, live.size(), toldButMissing,
              deletedWithFields);
  EXPECT_GT(failed, 0) << "no write failed: the storm tested nothing";
}

}  // namespace
}  // namespace db::dbtest
