// Shared walks read records and index pages through mappings of the files
// on a local file system (and with pread elsewhere): what another process
// commits during a walk is seen by the very next step, and records and index
// pages it adds past what was mapped are read correctly.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/dbserver.h"
#include "platform/db/fs_kind.h"
#include "platform/db/read_map.h"
#include "platform/testing/tempdir.h"

namespace db {
namespace {

constexpr int kWide = 200;

std::string Code(uint32_t n) {
  std::string s = std::to_string(n);
  return std::string(6 - s.size(), '0') + s;
}

// A text of the wide field that tells its record apart from the first bytes.
std::string WideOf(uint32_t n) { return "W" + Code(n) + std::string(kWide - 7, static_cast<char>('a' + n % 26)); }

// Runs fn in another process and waits for it; true when it did all of it.
bool InChild(const std::function<bool()>& fn) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(fn() ? 0 : 1);
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Appends records first..last (CODE, WIDE, N = the number) under the file
// lock, a thousand at a time, as bulk work does.
bool AppendRange(DbServer& t, uint32_t first, uint32_t last) {
  for (uint32_t n = first; n <= last; ++n) {
    if ((n - first) % 1000 == 0 && !t.FLock()) return false;
    if (!t.Append() || !t.FieldPut("CODE", Code(n)) || !t.FieldPut("WIDE", WideOf(n)) ||
        !t.FieldPut("N", static_cast<double>(n)) || !t.Commit()) {
      return false;
    }
    if ((n - first) % 1000 == 999 || n == last) t.Unlock();
  }
  return true;
}

// A table of `records` records with the tags CODE and WIDE.
std::string MakeTable(const testing_support::TempDir& dir, uint32_t records) {
  const std::string path = dir.file("mapped.tdz");
  EXPECT_TRUE(DbServer::Create(path, {{"CODE", 'C', 6, 0}, {"WIDE", 'C', kWide, 0}, {"N", 'N', 8, 0}}).ok());
  DbServer t;
  EXPECT_TRUE(t.Open(path, false));
  EXPECT_TRUE(AppendRange(t, 1, records)) << t.Status().ToString();
  EXPECT_TRUE(t.CreateOrder({"CODE", "CODE", "", false, "", {}, 10}));
  EXPECT_TRUE(t.CreateOrder({"WIDE", "WIDE", "", false, "", {}, 10}));
  return path;
}

// Runs a test body with mapped reads on, then off (the network file system
// path), so both stay right.
class MappedWalk : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) {
      const int fd = ::open(dir_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      const bool local = fd >= 0 && MappedReadsCoherentFor(fd);
      if (fd >= 0) ::close(fd);
      if (!local) GTEST_SKIP() << "the temporary folder is not on a local file system";
    }
    SetMappedReadsEnabled(GetParam());
  }
  void TearDown() override { SetMappedReadsEnabled(true); }
  testing_support::TempDir dir_;
};

double N(const DbServer& t) { return std::get<double>(t.FieldGet("N")); }

// The reader stands in the middle of a walk whose next records it has
// already read ahead (going down or up, by key or in record order); another
// process changes a field of the next record, deletes the one after and moves
// the third behind the reader by its key: the next steps show all three.
TEST_P(MappedWalk, AnotherProcesssCommitIsSeenByTheNextStep) {
  const std::string path = MakeTable(dir_, 300);
  for (const bool down : {true, false}) {
    for (const char* order : {"CODE", ""}) {
      SCOPED_TRACE(std::string("order ") + order + (down ? " down" : " up"));
      const int way = down ? 1 : -1;
      DbServer reader;
      ASSERT_TRUE(reader.Open(path));
      ASSERT_TRUE(reader.SetOrder(std::string_view(order)));
      ASSERT_TRUE(down ? reader.GoTop() : reader.GoBottom());
      for (int i = 0; i < 40; ++i) ASSERT_TRUE(reader.Skip(way));
      const uint32_t at = reader.RecNo();
      ASSERT_EQ(at, down ? 41u : 260u);
      const auto next = [&](int k) { return static_cast<uint32_t>(static_cast<int>(at) + k * way); };
      ASSERT_TRUE(InChild([&] {
        DbServer w;
        if (!w.Open(path) || !w.GoTo(next(1)) || !w.FieldPut("N", 9999.0) || !w.Commit()) return false;
        w.Unlock();
        if (!w.GoTo(next(2)) || !w.RLock() || !w.Delete()) return false;
        w.Unlock();
        if (!w.GoTo(next(3)) || !w.FieldPut("CODE", Code(down ? 1 : 999)) || !w.Commit()) return false;
        w.Unlock();
        return true;
      }));
      ASSERT_TRUE(reader.Skip(way));
      EXPECT_EQ(reader.RecNo(), next(1));
      EXPECT_EQ(N(reader), 9999.0);
      ASSERT_TRUE(reader.Skip(way));
      // By key the moved record is now behind the reader; in record order it
      // stays where it is, with its new key.
      if (*order != '\0') {
        EXPECT_EQ(reader.RecNo(), next(4));
      } else {
        EXPECT_EQ(reader.RecNo(), next(3));
        EXPECT_EQ(std::get<std::string>(reader.FieldGet("CODE")), Code(down ? 1 : 999));
      }
      EXPECT_TRUE(reader.Status().ok()) << reader.Status().ToString();
      // Put things back for the next walk.
      DbServer w;
      ASSERT_TRUE(w.Open(path));
      ASSERT_TRUE(w.GoTo(next(2)) && w.RLock() && w.Recall());
      w.Unlock();
      ASSERT_TRUE(w.GoTo(next(3)) && w.FieldPut("CODE", Code(next(3))) && w.Commit());
    }
  }
}

// Another process appends enough records, while a walk is under way, to
// carry both files well past the size they had when the reader mapped them
// (records of ~215 bytes and keys of 200, a megabyte more each time): the
// walk goes on to the last new record, in record order and by either tag,
// every record read whole.
TEST_P(MappedWalk, FilesGrownByAnotherProcessDuringAWalkAreReadWhole) {
  constexpr uint32_t kMore = 5000;
  uint32_t records = 200;
  const std::string path = MakeTable(dir_, records);
  for (const char* order : {"", "CODE", "WIDE"}) {
    SCOPED_TRACE(std::string("order ") + order);
    DbServer reader;
    ASSERT_TRUE(reader.Open(path));
    ASSERT_TRUE(reader.SetOrder(std::string_view(order)));
    ASSERT_TRUE(reader.GoTop());
    for (int i = 0; i < 99; ++i) ASSERT_TRUE(reader.Skip(1));
    ASSERT_EQ(reader.RecNo(), 100u);
    ASSERT_TRUE(InChild([&] {
      DbServer w;
      return w.Open(path) && AppendRange(w, records + 1, records + kMore);
    }));
    records += kMore;
    uint32_t expected = 100;
    while (reader.Skip(1)) {
      ++expected;
      ASSERT_EQ(reader.RecNo(), expected);
      ASSERT_EQ(std::get<std::string>(reader.FieldGet("WIDE")), WideOf(expected));
      ASSERT_EQ(N(reader), expected);
    }
    EXPECT_EQ(expected, records);
    EXPECT_TRUE(reader.Status().ok()) << reader.Status().ToString();
  }
  DbServer check;
  ASSERT_TRUE(check.Open(path));
  EXPECT_TRUE(check.CheckIndexes().ok());
}

// Another program cuts the table short during a walk (as a copy made over it
// in place does): the walk ends, with an error once it needs what is gone,
// and the process goes on.
TEST_P(MappedWalk, ATableCutShortUnderAWalkEndsItWithoutACrash) {
  const std::string path = MakeTable(dir_, 3000);
  for (const char* order : {"", "CODE"}) {
    SCOPED_TRACE(std::string("order ") + order);
    DbServer reader;
    ASSERT_TRUE(reader.Open(path));
    ASSERT_TRUE(reader.SetOrder(std::string_view(order)));
    ASSERT_TRUE(reader.GoTop());
    ASSERT_TRUE(reader.Skip(10));
    const auto size = std::filesystem::file_size(path);
    std::filesystem::resize_file(path, size / 3);
    int steps = 0;
    while (reader.Skip(1) && steps < 5000) ++steps;
    EXPECT_LT(steps, 5000);
    EXPECT_TRUE(reader.Eof());
    std::filesystem::resize_file(path, size);  // whole again (zeros) for the next order
  }
}

// Alone with the file (under the file lock, or open exclusively) a writer
// puts the count of each record it appends through a mapping of the header:
// another object counts the record as soon as its commit returns, and a
// process killed after a commit leaves its record counted.
TEST_P(MappedWalk, RecordsAppendedAloneWithTheFileAreCountedAsTheirCommitsReturn) {
  const std::string path = MakeTable(dir_, 10);
  {
    DbServer reader, writer;
    ASSERT_TRUE(reader.Open(path) && writer.Open(path) && writer.FLock());
    for (uint32_t n = 11; n <= 13; ++n) {
      ASSERT_TRUE(writer.Append() && writer.FieldPut("CODE", Code(n)) && writer.Commit());
      EXPECT_EQ(reader.LastRec(), n);
    }
  }
  uint32_t n = 13;
  for (const bool exclusive : {false, true}) {
    SCOPED_TRACE(exclusive ? "exclusive" : "file lock");
    ++n;
    EXPECT_FALSE(InChild([&] {
      DbServer& w = *new DbServer;
      if (!w.Open(path, !exclusive) || (!exclusive && !w.FLock())) return true;
      if (!w.Append() || !w.FieldPut("CODE", Code(n)) || !w.Commit()) return true;
      ::raise(SIGKILL);
      return true;
    }));
    DbServer reader;
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(reader.LastRec(), n);
    ASSERT_TRUE(reader.GoTo(n));
    EXPECT_EQ(std::get<std::string>(reader.FieldGet("CODE")), Code(n));
  }
}

// Memos are read through the mapping too: texts another process adds past
// the size the reader knew (carrying the memo file megabytes past what was
// mapped) and changes it commits are read whole; a memo file cut short under
// the reader gives empty texts for what is gone, never a crash.
TEST_P(MappedWalk, MemosAddedChangedOrCutByOthersAreReadRight) {
  const std::string path = dir_.file("memos.tdz");
  ASSERT_TRUE(DbServer::Create(path, {{"CODE", 'C', 6, 0}, {"NOTE", 'M', 10, 0}}).ok());
  const auto noteOf = [](uint32_t n) { return "nota " + Code(n) + " " + std::string(n % 900, static_cast<char>('a' + n % 26)); };
  const auto append = [&](DbServer& t, uint32_t first, uint32_t last) {
    for (uint32_t n = first; n <= last; ++n) {
      if (!t.Append() || !t.FieldPut("CODE", Code(n)) || !t.FieldPut("NOTE", noteOf(n)) || !t.Commit()) return false;
      t.Unlock();
    }
    return true;
  };
  {
    DbServer t;
    ASSERT_TRUE(t.Open(path));
    ASSERT_TRUE(append(t, 1, 10));
  }
  DbServer reader;
  ASSERT_TRUE(reader.Open(path));
  ASSERT_TRUE(reader.GoTo(1));
  ASSERT_EQ(std::get<std::string>(reader.FieldGet("NOTE")), noteOf(1));
  ASSERT_TRUE(InChild([&] {
    DbServer w;
    if (!w.Open(path) || !append(w, 11, 5000)) return false;
    return w.GoTo(2) && w.FieldPut("NOTE", std::string("cambiata")) && w.Commit();
  }));
  ASSERT_GT(std::filesystem::file_size(dir_.file("memos.fpt")), 2u << 20);
  ASSERT_TRUE(reader.GoTo(2));
  EXPECT_EQ(std::get<std::string>(reader.FieldGet("NOTE")), "cambiata");
  for (const uint32_t n : {5000u, 11u, 2500u, 4999u}) {
    ASSERT_TRUE(reader.GoTo(n));
    EXPECT_EQ(std::get<std::string>(reader.FieldGet("NOTE")), noteOf(n)) << n;
  }
  const auto size = std::filesystem::file_size(dir_.file("memos.fpt"));
  std::filesystem::resize_file(dir_.file("memos.fpt"), size / 2);
  ASSERT_TRUE(reader.GoTo(4990));
  EXPECT_EQ(std::get<std::string>(reader.FieldGet("NOTE")), "");
  ASSERT_TRUE(reader.GoTo(20));
  EXPECT_EQ(std::get<std::string>(reader.FieldGet("NOTE")), noteOf(20));
}

INSTANTIATE_TEST_SUITE_P(Reads, MappedWalk, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Mapped" : "Pread"; });

}  // namespace
}  // namespace db
