// A write that fails once (a disk error, a full disk as the index or its
// side file must grow), at each write of a commit, of the end of a batch
// under the file lock, or of a repair; then the same object goes on. The
// failure is told, and whatever it left is repaired before anything else:
// every tag holds every record as the records say, for this object and at
// the next open.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/db/cdx_page.h"
#include "platform/db/dbserver.h"
#include "platform/db/dbserver_test_util.h"
#include "platform/rt/text.h"
#include "platform/testing/tempdir.h"

namespace db::dbtest {
namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 400;

// The sample table grown to kRecords records (several leaves a tag, a root
// above them), built once and copied for each failure: its table, memo and
// index files, without a side file.
const std::string& GrownSample() {
  // Removed at the end of the test program, never by a child it forked.
  static struct Owned {
    std::unique_ptr<testing_support::TempDir> dir = std::make_unique<testing_support::TempDir>();
    pid_t owner = getpid();
    ~Owned() {
      if (getpid() != owner) static_cast<void>(dir.release());
    }
  } held;
  static testing_support::TempDir* dir = held.dir.get();
  static const std::string path = [] {
    const std::string p = MakeSample(*dir);
    DbServer t;
    EXPECT_TRUE(t.Open(p, false)) << t.Status().ToString();
    for (int i = static_cast<int>(SampleRows().size()); i < kRecords; ++i) {
      AppendRow(t, {"G" + std::to_string(i % 97), "N" + std::to_string(i * 7919 % 1000), double(i % 53), "G"});
    }
    return p;
  }();
  return path;
}

std::string CopyOfSample(const testing_support::TempDir& dir) {
  const std::string from = GrownSample();
  for (const char* ext : {".tdz", ".cdx", ".fpt"}) {
    const fs::path src = fs::path(from).replace_extension(ext);
    if (fs::exists(src)) fs::copy_file(src, dir.file("sample") + ext, fs::copy_options::overwrite_existing);
  }
  return dir.file("sample.tdz");
}

// One piece of work on an open table; false when a step of it failed.
using Work = std::function<bool(DbServer&)>;

bool ChangeKeys(DbServer& t, uint32_t recno, const std::string& code) {
  return t.GoTo(recno) && t.FieldPut("CODE", code) && t.FieldPut("NAME", "Z" + code) &&
         t.FieldPut("QTY", double(recno % 90)) && t.Commit();
}

bool AppendOne(DbServer& t, const std::string& code) {
  return t.Append() && t.FieldPut("CODE", code) && t.FieldPut("NAME", "A" + code) && t.FieldPut("CAUSALE", "FW") &&
         t.Commit();
}

// After the failure: the same object commits a change of keys of its own
// (which repairs first), then the tags are checked against the records by
// it and by an object opened afresh, which finds the index whole.
void GoOnAndCheck(DbServer& t, const std::string& path, const std::string& where) {
  EXPECT_TRUE(ChangeKeys(t, 17, "NEXT")) << where << ": " << t.Status().ToString();
  EXPECT_TRUE(t.CheckIndexes().ok()) << where << ": " << t.CheckIndexes().ToString();
  DbServer again;
  ASSERT_TRUE(again.Open(path)) << where;
  EXPECT_TRUE(again.Status().ok()) << where << ": " << again.Status().ToString();
  EXPECT_TRUE(again.CheckIndexes().ok()) << where << ": " << again.CheckIndexes().ToString();
  // The records a tag finds by its key, the last commit's among them.
  ASSERT_TRUE(again.SetOrder("CODE"));
  EXPECT_TRUE(again.Seek(Value(std::string("NEXT"))) && again.RecNo() == 17) << where;
}

// The writes `work` makes on a fresh copy of the sample.
int WritesOf(const Work& work) {
  testing_support::TempDir dir;
  DbServer t;
  EXPECT_TRUE(t.Open(CopyOfSample(dir)));
  write_faults::FailOnce(0, 0);
  EXPECT_TRUE(work(t)) << t.Status().ToString();
  return write_faults::Counted();
}

// Runs `work` once to count its writes, then once for each of them on a
// fresh copy, that write failing (EIO; a growth of a file: ENOSPC), after
// `before` ran unfailed on the same object; `after` checks what the work
// left (its result given) before the object goes on.
void FailEachWrite(const std::string& name, const Work& before, const Work& work,
                   const std::function<void(DbServer&, bool ok, const std::string& where)>& after) {
  int writes = 0;
  {
    testing_support::TempDir dir;
    DbServer t;
    ASSERT_TRUE(t.Open(CopyOfSample(dir)));
    ASSERT_TRUE(before(t)) << t.Status().ToString();
    write_faults::FailOnce(0, 0);
    ASSERT_TRUE(work(t)) << t.Status().ToString();
    writes = write_faults::Counted();
  }
  ASSERT_GT(writes, 0);
  int refused = 0;
  for (int n = 1; n <= writes; ++n) {
    const std::string where = name + ", write " + std::to_string(n) + " of " + std::to_string(writes);
    testing_support::TempDir dir;
    const std::string path = CopyOfSample(dir);
    DbServer t;
    ASSERT_TRUE(t.Open(path));
    ASSERT_TRUE(before(t)) << where << ": " << t.Status().ToString();
    write_faults::FailOnce(n, EIO);
    const bool ok = work(t);
    write_faults::FailOnce(0, 0);
    refused += ok ? 0 : 1;
    after(t, ok, where);
    GoOnAndCheck(t, path, where);
  }
  // (A growth that fails is made up for by a plain write.)
  EXPECT_GT(refused, 0) << name;
  std::printf("%s: %d writes, %d failures told\n", name.c_str(), writes, refused);
}

TEST(DbServerFailedWrite, ASingleCommitThatFailedIsRepairedBeforeTheNextOne) {
  const Work nothing = [](DbServer&) { return true; };
  FailEachWrite("change of keys", nothing, [](DbServer& t) { return ChangeKeys(t, 200, "CHG"); },
                [](DbServer& t, bool, const std::string& where) {
                  // The change stays pending and goes in with the next
                  // movement, once the index is repaired.
                  EXPECT_TRUE(t.GoTo(201)) << where << ": " << t.Status().ToString();
                  EXPECT_TRUE(t.GoTo(200));
                  EXPECT_EQ(Text(t.FieldGet("CODE")), "CHG   ") << where;
                });
  FailEachWrite("append", nothing, [](DbServer& t) { return AppendOne(t, "APP"); },
                [](DbServer& t, bool, const std::string& where) {
                  EXPECT_TRUE(t.GoTo(3)) << where << ": " << t.Status().ToString();
                });
  // A commit that follows another of the same object (the side file made
  // and used once already).
  FailEachWrite("second commit", [](DbServer& t) { return ChangeKeys(t, 50, "FIRST"); },
                [](DbServer& t) { return ChangeKeys(t, 300, "SECOND"); },
                [](DbServer& t, bool, const std::string& where) {
                  EXPECT_TRUE(t.GoTo(3)) << where << ": " << t.Status().ToString();
                });
}

// The repair of what a failed commit left (its pages written, the mark
// not cleared: the last write failed) fails at each of its writes in turn:
// the next step repairs again.
TEST(DbServerFailedWrite, ARepairThatFailedIsMadeAgainByTheNextStep) {
  const Work change = [](DbServer& t) { return ChangeKeys(t, 200, "CHG"); };
  const int last = WritesOf(change);
  const Work failed = [&](DbServer& t) {
    write_faults::FailOnce(last, EIO);
    const bool ok = change(t);
    write_faults::FailOnce(0, 0);
    return !ok;
  };
  FailEachWrite("repair", failed, [](DbServer& t) { return t.GoTo(3); },
                [](DbServer& t, bool, const std::string& where) {
                  EXPECT_TRUE(t.GoTo(4)) << where << ": " << t.Status().ToString();
                  EXPECT_TRUE(t.GoTo(200));
                  EXPECT_EQ(Text(t.FieldGet("CODE")), "CHG   ") << where;
                });
}

TEST(DbServerFailedWrite, AFailedEndOfABatchIsToldAndItsCommitsStay) {
  constexpr int kAppends = 200;
  const Work batch = [](DbServer& t) {
    if (!t.FLock()) return false;
    for (int i = 0; i < kAppends; ++i) {
      if (!AppendOne(t, "B" + std::to_string(i))) return false;
    }
    return ChangeKeys(t, 120, "BCHG");
  };
  FailEachWrite("end of a batch", batch, [](DbServer& t) { return t.Unlock(); },
                [](DbServer& t, bool ok, const std::string& where) {
                  if (!ok) {
                    EXPECT_FALSE(t.Status().ok()) << where;
                  }
                  // Every commit of the batch returned true: each is found
                  // by its key once the index is repaired (by the next step
                  // of this object).
                  EXPECT_TRUE(t.SetOrder("CODE")) << where;
                  for (int i = 0; i < kAppends; i += 37) {
                    EXPECT_TRUE(t.Seek(Value("B" + std::to_string(i)))) << where << ": B" << i;
                  }
                  EXPECT_TRUE(t.Seek(Value(std::string("BCHG"))) && t.RecNo() == 120) << where;
                  EXPECT_EQ(t.LastRec(), static_cast<uint32_t>(kRecords + kAppends)) << where;
                  // The lock went all the same: another object may take it.
                  DbServer other;
                  ASSERT_TRUE(other.Open(t.Path()));
                  EXPECT_TRUE(other.FLock()) << where << ": " << other.Status().ToString();
                  other.Unlock();
                });
}

// Records whose CODE is `code`, as the disk holds them.
int RecordsWithCode(const std::string& path, const std::string& code) {
  DbServer t;
  EXPECT_TRUE(t.Open(path, true, true));
  int found = 0;
  for (uint32_t n = 1; n <= t.LastRec(); ++n) {
    if (t.GoTo(n) && rt::AllTrim(Text(t.FieldGet("CODE"))) == code) ++found;
  }
  return found;
}

// A record appended alone with the file (open exclusively or under the file
// lock) whose commit fails after the record reached the file: here the held
// index pages grow past what a batch keeps and their write fails. Its retry
// writes the record where it is, never a second copy, and its keys once.
TEST(DbServerFailedWrite, AnAppendAloneWithTheFileThatFailedAfterItsRecordIsNotAppendedAgain) {
  for (const bool exclusive : {true, false}) {
    const std::string where = exclusive ? "exclusive" : "file lock";
    testing_support::TempDir dir;
    const std::string path = dir.file("long.tdz");
    ASSERT_TRUE(DbServer::Create(path, {{"LONG", 'C', 120, 0}}).ok());
    DbServer t;
    ASSERT_TRUE(t.Open(path, !exclusive));
    // Long keys that share nothing fill the most pages for each key held.
    for (const auto& [tag, key, descending] : {std::tuple{"L", "LONG", false}, {"UL", "Upper(LONG)", false},
                                               {"DL", "LONG", true}, {"LL", "Lower(LONG)", false},
                                               {"DUL", "Upper(LONG)", true}}) {
      ASSERT_TRUE(t.CreateOrder({tag, key, "", descending, "", {}, 10})) << t.Status().ToString();
    }
    if (!exclusive) {
      ASSERT_TRUE(t.FLock());
    }
    std::mt19937 random(7);
    std::string text(120, ' ');
    uint32_t failed = 0;
    for (uint32_t n = 1; n <= 40000 && failed == 0; ++n) {
      for (char& c : text) c = static_cast<char>('a' + random() % 26);
      ASSERT_TRUE(t.Append() && t.FieldPut("LONG", text)) << where << ": " << t.Status().ToString();
      // A commit writes its record first: the second write is past it.
      if (n > 1) write_faults::FailOnce(2, EIO);
      const bool ok = t.Commit();
      write_faults::FailOnce(0, 0);
      if (!ok) failed = n;
    }
    ASSERT_GT(failed, 1u) << where << ": no commit wrote past its record";
    EXPECT_TRUE(t.Commit()) << where << ": " << t.Status().ToString();
    EXPECT_EQ(t.LastRec(), failed) << where;
    EXPECT_TRUE(t.Append() && t.FieldPut("LONG", std::string("AFTER")) && t.Commit())
        << where << ": " << t.Status().ToString();
    EXPECT_TRUE(t.Unlock()) << where << ": " << t.Status().ToString();
    t.Close();
    DbServer again;
    ASSERT_TRUE(again.Open(path));
    EXPECT_EQ(again.LastRec(), failed + 1) << where;
    EXPECT_TRUE(again.CheckIndexes().ok()) << where << ": " << again.CheckIndexes().ToString();
  }
}

// A change whose commit fails at Unlock (at each of its writes: before the
// record, or after it with the end of its index update): the locks go, and with them the change. The object shows the record
// as the disk holds it, and nothing of the change reaches the disk later,
// over what another workstation wrote once the locks were gone.
TEST(DbServerFailedWrite, AChangeThatFailedAtUnlockIsDroppedWithItsLocks) {
  struct Case {
    bool fileLock;
    bool append;
  };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    const std::string name = std::string(c.fileLock ? "file lock" : "record lock") + (c.append ? ", append" : ", change");
    // Makes the change on a fresh copy and unlocks with its nth write failing.
    const auto changeAndUnlock = [&c](const testing_support::TempDir& dir, DbServer& t, int failAt) {
      EXPECT_TRUE(t.Open(CopyOfSample(dir)));
      if (c.fileLock) {
        EXPECT_TRUE(t.FLock());
      }
      if (c.append) {
        EXPECT_TRUE(t.Append());
      } else {
        EXPECT_TRUE(t.GoTo(200) && t.RLock());
      }
      EXPECT_TRUE(t.FieldPut("CODE", std::string("STALE")) && t.FieldPut("NAME", std::string("Stale")));
      write_faults::FailOnce(failAt, EIO);
      const bool ok = t.Unlock();
      const int writes = write_faults::Counted();
      write_faults::FailOnce(0, 0);
      return ok ? writes : -writes;
    };
    int writes = 0;
    {
      testing_support::TempDir dir;
      DbServer t;
      writes = changeAndUnlock(dir, t, 0);
    }
    ASSERT_GT(writes, 1) << name;
    int refused = 0;
    for (int failAt = 1; failAt <= writes; ++failAt) {
      const std::string where = name + ", write " + std::to_string(failAt) + " of " + std::to_string(writes);
      testing_support::TempDir dir;
      DbServer t;
      // (A growth that fails is made up for by a plain write.)
      if (changeAndUnlock(dir, t, failAt) > 0) continue;
      ++refused;
      const std::string path = t.Path();
      EXPECT_TRUE(t.Locks().empty()) << where;
      // The buffer is the record on disk (a dropped append leaves the cursor
      // at EOF, and what it reserved, if anything, a deleted blank).
      DbServer disk;
      ASSERT_TRUE(disk.Open(path));
      if (t.Eof()) {
        EXPECT_TRUE(c.append) << where;
        const uint32_t records = disk.LastRec();
        EXPECT_TRUE(records == kRecords || records == kRecords + 1) << where;
        if (records == kRecords + 1) {
          ASSERT_TRUE(disk.GoTo(records));
          EXPECT_TRUE(disk.Deleted()) << where;
          EXPECT_TRUE(disk.FieldBlank("CODE") && disk.FieldBlank("NAME")) << where;
        }
      } else {
        ASSERT_TRUE(disk.GoTo(t.RecNo()));
        EXPECT_EQ(Text(t.FieldGet("CODE")), Text(disk.FieldGet("CODE"))) << where;
        EXPECT_EQ(t.Deleted(), disk.Deleted()) << where;
      }
      const int stale = RecordsWithCode(path, "STALE");
      // Another workstation writes once the locks are gone; then this
      // object moves and writes what it may.
      EXPECT_TRUE(ChangeKeys(disk, 200, "OTHER")) << where << ": " << disk.Status().ToString();
      EXPECT_TRUE(AppendOne(disk, "OTHAPP")) << where << ": " << disk.Status().ToString();
      EXPECT_TRUE(disk.Unlock()) << where;
      EXPECT_TRUE(t.GoTo(1)) << where << ": " << t.Status().ToString();
      EXPECT_TRUE(AppendOne(t, "NEXT") && t.Unlock()) << where << ": " << t.Status().ToString();
      // (A change could only have reached record 200, which the other wrote.)
      EXPECT_EQ(RecordsWithCode(path, "STALE"), c.append ? stale : 0) << where;
      EXPECT_EQ(RecordsWithCode(path, "OTHER"), 1) << where;
      DbServer again;
      ASSERT_TRUE(again.Open(path));
      EXPECT_TRUE(again.CheckIndexes().ok()) << where << ": " << again.CheckIndexes().ToString();
      ASSERT_TRUE(again.SetOrder("CODE"));
      EXPECT_TRUE(again.Seek(Value(std::string("OTHER"))) && again.RecNo() == 200) << where;
    }
    EXPECT_GT(refused, 0) << name;
  }
}

// Writers that leave their mark one after the other, each just after the
// index was mended from the one before, while a reader that may write walks
// in an order: the reader mends each in turn (waiting for the lock again in
// between) and its walk is whole, never refused as stale.
TEST(DbServerFailedWrite, AWalkMendsEachWriterThatStoppedBehindItsLastMend) {
  testing_support::TempDir dir;
  const std::string path = CopyOfSample(dir);
  const int fd = ::open(dir.file("sample.cdx").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  DbServer reader;
  ASSERT_TRUE(reader.Open(path));
  ASSERT_TRUE(reader.SetOrder("CODE"));
  // The first writer's mark, left as a writer that stopped leaves it.
  ASSERT_EQ(::pwrite(fd, "ZUPD", 4, 16), 4);
  int deaths = 2;
  bool inside = false;
  write_faults::SetAfterWrite([&] {
    char mark[4] = {};
    if (inside || deaths == 0 || ::pread(fd, mark, sizeof mark, 16) != 4 || std::memcmp(mark, "ZUPD", 4) == 0)
      return;
    // A mend has just cleared the mark: another writer sets it and stops.
    inside = true;
    --deaths;
    EXPECT_EQ(::pwrite(fd, "ZUPD", 4, 16), 4);
    inside = false;
  });
  std::vector<uint32_t> walked;
  for (reader.GoTop(); !reader.Eof() && walked.size() <= kRecords; reader.Skip(1)) walked.push_back(reader.RecNo());
  const db::Status after = reader.Status();
  write_faults::SetAfterWrite({});
  ::close(fd);
  EXPECT_EQ(deaths, 0);
  EXPECT_TRUE(after.ok()) << after.ToString();
  EXPECT_EQ(walked.size(), static_cast<size_t>(kRecords));
  EXPECT_FALSE(reader.IndexStale());
  EXPECT_TRUE(reader.CheckIndexes().ok()) << reader.CheckIndexes().ToString();
}

}  // namespace
}  // namespace db::dbtest
