// Several processes on one table: updates under record locks lose nothing
// and keep every tag in step with the data; a process killed while appending
// leaves a table that opens with every record it had written.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/db/dbserver.h"
#include "platform/db/dbserver_test_util.h"
#include "platform/rt/number.h"
#include "platform/testing/tempdir.h"

namespace db::dbtest {
namespace {

constexpr int kSharedRecords = 10;

std::string MakeCounters(const testing_support::TempDir& dir) {
  const std::string path = dir.file("counters.tdz");
  EXPECT_TRUE(DbServer::Create(path, {{"CODE", 'C', 4, 0}, {"CNT", 'N', 10, 0},
                                      {"OWNER", 'N', 3, 0}}).ok());
  DbServer t;
  EXPECT_TRUE(t.Open(path, false));
  for (int i = 1; i <= kSharedRecords; ++i) {
    EXPECT_TRUE(t.Append());
    EXPECT_TRUE(t.FieldPut("CODE", "K" + std::to_string(i)));
    EXPECT_TRUE(t.FieldPut("CNT", 0.0));
    EXPECT_TRUE(t.Commit());
  }
  t.Unlock();
  EXPECT_TRUE(t.CreateOrder({"CNT", "CNT", "", false, "", {}, 10}));
  EXPECT_TRUE(t.CreateOrder({"CODECNT", "CODE+Str(CNT,10)", "", false, "", {}, 10}));
  EXPECT_TRUE(t.CreateOrder({"DOWNER", "Str(OWNER,3)+CODE", "", true, "", {}, 10}));
  return path;
}

// One worker process: `updates` increments of random shared records, each
// under its record lock (unless `lock` is false), and an append every 100
// updates. Returns the exit code (0 = every operation succeeded).
int Worker(const std::string& path, int id, int updates, bool lock = true) {
  DbServer t;
  if (!t.Open(path)) return 10;
  t.SetConcurrency(DbServer::Concurrency::kNone);
  std::mt19937 rng(static_cast<unsigned>(id) * 7919u + 1u);
  std::uniform_int_distribution<uint32_t> pick(1, kSharedRecords);
  for (int i = 0; i < updates; ++i) {
    if (!t.GoTo(pick(rng))) return 11;
    while (lock && !t.RLock()) {
      if (!t.Status().IsLocked()) return 12;
      ::usleep(50);
    }
    const double cnt = std::get<double>(t.FieldGet("CNT"));
    if (!t.FieldPut("CNT", cnt + 1) || !t.FieldPut("OWNER", static_cast<double>(id))) return 13;
    if (!t.Commit()) return 14;
    t.Unlock();
    if (i % 100 == 99) {
      if (!t.Append() || !t.FieldPut("CODE", "W" + std::to_string(id)) || !t.Commit()) return 15;
      t.Unlock();
    }
  }
  return 0;
}

TEST(DbServerMultiProcess, UpdatesUnderRecordLocksLoseNothing) {
  testing_support::TempDir dir;
  const std::string path = MakeCounters(dir);
  constexpr int kProcesses = 4;
  constexpr int kUpdates = 2000;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) ::_exit(Worker(path, p + 1, kUpdates));
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  DbServer t;
  ASSERT_TRUE(t.Open(path));
  EXPECT_EQ(t.LastRec(), static_cast<uint32_t>(kSharedRecords + kProcesses * kUpdates / 100));
  double total = 0;
  for (uint32_t n = 1; n <= kSharedRecords; ++n) {
    ASSERT_TRUE(t.GoTo(n));
    total += Number(t.FieldGet("CNT"));
  }
  EXPECT_EQ(total, kProcesses * kUpdates);
  const Status check = t.CheckIndexes();
  EXPECT_TRUE(check.ok()) << check.ToString();
}

// A reader walking an order while others change its keys: every step lands
// on an entry after the one it left, and the walk always ends.
int Reader(const std::string& path, int walks) {
  DbServer t;
  if (!t.Open(path, true, true) || !t.SetOrder("CODECNT")) return 20;
  for (int w = 0; w < walks; ++w) {
    std::string prevKey;
    uint32_t prevRecno = 0;
    int steps = 0;
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      const std::string key = std::get<std::string>(t.FieldGet("CODE")) +
                              rt::Str(std::get<double>(t.FieldGet("CNT")), 10);
      if (steps > 0 && (key < prevKey || (key == prevKey && t.RecNo() <= prevRecno))) return 21;
      prevKey = key;
      prevRecno = t.RecNo();
      if (++steps > 100000) return 22;
    }
  }
  return 0;
}

TEST(DbServerMultiProcess, ReadersWalkWhileWritersChangeKeys) {
  testing_support::TempDir dir;
  const std::string path = MakeCounters(dir);
  std::vector<pid_t> children;
  for (int p = 0; p < 4; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) ::_exit(p < 2 ? Worker(path, p + 1, 1000) : Reader(path, 300));
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  DbServer t;
  ASSERT_TRUE(t.Open(path));
  const Status check = t.CheckIndexes();
  EXPECT_TRUE(check.ok()) << check.ToString();
}

// Writes without record locks may overwrite each other, but every tag still
// agrees with the data: the index update is serialised with the write.
TEST(DbServerMultiProcess, UnlockedWritersKeepTheIndexesWhole) {
  testing_support::TempDir dir;
  const std::string path = MakeCounters(dir);
  std::vector<pid_t> children;
  for (int p = 0; p < 3; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) ::_exit(Worker(path, p + 1, 1000, false));
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  DbServer t;
  ASSERT_TRUE(t.Open(path));
  const Status check = t.CheckIndexes();
  EXPECT_TRUE(check.ok()) << check.ToString();
}

TEST(DbServerMultiProcess, KilledWhileAppendingLeavesAnOpenableTable) {
  testing_support::TempDir dir;
  const std::string path = MakeCounters(dir);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(fds[0]);
    DbServer t;
    if (!t.Open(path)) ::_exit(1);
    for (uint32_t i = 1;; ++i) {
      if (!t.Append() || !t.FieldPut("CODE", rt::Str(i % 10000, 4)) ||
          !t.FieldPut("CNT", static_cast<double>(i)) || !t.Commit()) {
        ::_exit(2);
      }
      t.Unlock();
      const uint32_t recno = t.RecNo();
      if (::write(fds[1], &recno, sizeof recno) != sizeof recno) ::_exit(3);
    }
  }
  ::close(fds[1]);
  uint32_t last = 0;
  uint32_t got = 0;
  while (got < 400 && ::read(fds[0], &last, sizeof last) == sizeof last) ++got;
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  uint32_t more = 0;
  while (::read(fds[0], &more, sizeof more) == sizeof more) last = more;
  ::close(fds[0]);
  ASSERT_GT(last, 0u);

  DbServer t;
  ASSERT_TRUE(t.Open(path, false)) << t.Status().ToString();
  ASSERT_GE(t.LastRec(), last);
  for (uint32_t n = kSharedRecords + 1; n <= last; ++n) {
    ASSERT_TRUE(t.GoTo(n));
    ASSERT_EQ(Number(t.FieldGet("CNT")), n - kSharedRecords) << n;
  }
  ASSERT_TRUE(t.Reindex()) << t.Status().ToString();
  const Status check = t.CheckIndexes();
  EXPECT_TRUE(check.ok()) << check.ToString();
  ASSERT_TRUE(t.SetOrder("CNT"));
  EXPECT_TRUE(t.Seek(static_cast<double>(last - kSharedRecords)));
  EXPECT_EQ(t.RecNo(), last);
}

}  // namespace
}  // namespace db::dbtest
