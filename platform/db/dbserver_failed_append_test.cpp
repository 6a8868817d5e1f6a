// An appended record whose commit meets a failing disk: a write failing at
// each write of the commit (the record under the deletion mark, the mark,
// the index), then at each write of the retries that follow (Unlock, the end
// of a batch). Whatever the writer was told is what the disk holds: a record
// told committed is live and whole; one told failed is never live and
// different, nor a deleted record carrying fields (which a reader would take
// for a committed record that was deleted); and once told failed it is never
// told done later by an object that wrote nothing since.
#include <fcntl.h>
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
enum Kind { kOther = 0, kRecord = 1, kMark = 2 };

const char* KindName(int k) { return k == kRecord ? "record" : k == kMark ? "mark" : "index"; }

Kind KindOf(const std::string& before, const std::string& after) {
  if (after == before) return kOther;
  const bool cleared = !before.empty() && before[0] == '*' && !after.empty() && after[0] == ' ';
  return cleared && after.substr(1) == before.substr(1) ? kMark : kRecord;
}

// Appends on a fresh sample the way `hold` says; the commit's `commitFail`th
// write fails (0: none), and, when the commit failed, the `unlockFail`th write
// of the Unlock that follows.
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
  write_faults::FailOnce(out.commit ? 0 : unlockFail, EIO);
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
void Check(const Outcome& o, const std::string& sound, const std::string& where) {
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
    for (int c = 1; c <= static_cast<int>(commitWrites.size()); ++c) {
      const Outcome first = AppendAndCommit(hold, c, 0);
      const std::vector<int> unlockWrites = first.commit ? std::vector<int>() : first.unlockWrites;
      for (int u = 0; u <= static_cast<int>(unlockWrites.size()); ++u) {
        const Outcome o = u == 0 ? first : AppendAndCommit(hold, c, u);
        const std::string cAt = std::to_string(c) + " (" + KindName(commitWrites[c - 1]) + ")";
        const std::string uAt = u == 0 ? std::string("-") : std::to_string(u) + " (" + KindName(unlockWrites[u - 1]) + ")";
        const std::string where = std::string(NameOf(hold)) + ", commit fails at " + cAt + ", unlock at " + uAt;
        std::printf("  %-18s %-18s %-7s %-7s %-6s %s\n", cAt.c_str(), uAt.c_str(), o.commit ? "true" : "false",
                    o.commit ? "-" : o.unlock ? "true" : "false",
                    o.commit || o.unlock ? "-" : o.askedAgain ? "true" : "false", Shown(o.bytes, sound).c_str());
        Check(o, sound, where);
      }
    }
  }
}

}  // namespace
}  // namespace db::dbtest
