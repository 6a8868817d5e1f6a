// Several processes appending to one table with memos at once: the
// structure locks of the data and memo files keep every record and every
// memo whole and distinct.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>

#include "platform/db/dbf_file.h"
#include "platform/rt/text.h"
#include "platform/testing/tempdir.h"

namespace dbf_multiprocess_test {

using db::DbfFile;

// Child body: appends `count` records "p<proc>-<i>" with a memo whose length
// varies, so that memos need different numbers of blocks. Exit code 0 = ok.
// `started`, when given, gets one byte once the first record is in.
int Appender(const std::string& path, int proc, int count, int started = -1) {
  DbfFile t;
  if (!t.Open(path).ok()) return 1;
  for (int i = 0; i < count; ++i) {
    const std::string code = "p" + std::to_string(proc) + "-" + std::to_string(i);
    std::string rec = t.BlankRecord();
    if (!t.PutValue(&rec, 0, code).ok()) return 2;
    if (!t.PutValue(&rec, 1, code + std::string(static_cast<size_t>(i % 150), '.')).ok()) return 3;
    uint32_t n = 0;
    if (!t.AppendRecord(rec, &n).ok()) return 4;
    if (started >= 0) {
      const char c = 1;
      if (::write(started, &c, 1) != 1) return 5;
      ::close(started);
      started = -1;
    }
  }
  return 0;
}

TEST(DbfMultiProcess, ConcurrentAppendsWithMemosLoseNothing) {
  testing_support::TempDir dir;
  const std::string path = dir.file("shared.tdz");
  ASSERT_TRUE(db::CreateTable(path, {{"CODE", 'C', 12, 0}, {"DEXT", 'M', 10, 0}}).ok());
  constexpr int kProcs = 4;
  constexpr int kEach = 250;
  std::vector<pid_t> pids;
  for (int p = 0; p < kProcs; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) ::_exit(Appender(path, p, kEach));
    pids.push_back(pid);
  }
  for (const pid_t pid : pids) {
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
  }
  DbfFile t;
  ASSERT_TRUE(t.Open(path, {false, true}).ok());
  ASSERT_EQ(t.RecordCount(), static_cast<uint32_t>(kProcs * kEach));
  std::set<std::string> codes;
  std::string rec;
  for (uint32_t r = 1; r <= t.RecordCount(); ++r) {
    ASSERT_TRUE(t.ReadRecord(r, &rec).ok());
    db::Value code;
    db::Value memo;
    ASSERT_TRUE(t.GetValue(rec, 0, &code).ok());
    ASSERT_TRUE(t.GetValue(rec, 1, &memo).ok());
    const std::string c = rt::RTrim(std::get<std::string>(code));
    const int i = std::stoi(c.substr(c.find('-') + 1));
    EXPECT_EQ(std::get<std::string>(memo), c + std::string(static_cast<size_t>(i % 150), '.')) << r;
    codes.insert(c);
  }
  EXPECT_EQ(codes.size(), static_cast<size_t>(kProcs * kEach));
}

// A writer killed at an arbitrary point of its appends leaves a table that
// opens, with every counted record whole and its memo readable, and that
// takes further appends.
TEST(DbfMultiProcess, KilledAppenderLeavesAWholeTable) {
  testing_support::TempDir dir;
  const std::string path = dir.file("killed.tdz");
  ASSERT_TRUE(db::CreateTable(path, {{"CODE", 'C', 12, 0}, {"DEXT", 'M', 10, 0}}).ok());
  for (const int delayMs : {5, 20, 45}) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      ::_exit(Appender(path, delayMs, 1000000, fds[1]));
    }
    ::close(fds[1]);
    // The time runs from the writer's first record, not from the fork: on a
    // loaded machine the writer may not even have opened the table by then.
    char started = 0;
    const bool appending = ::read(fds[0], &started, 1) == 1;
    ::close(fds[0]);
    if (appending) ::usleep(static_cast<useconds_t>(delayMs) * 1000);
    ::kill(pid, SIGKILL);
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(appending) << "the writer ended before its first record, status " << st;
    ASSERT_TRUE(WIFSIGNALED(st)) << "the writer ended by itself, status " << st;
  }
  DbfFile t;
  ASSERT_TRUE(t.Open(path).ok()) << t.status().ToString();
  const uint32_t count = t.RecordCount();
  EXPECT_GT(count, 0u);
  std::string rec;
  for (uint32_t r = 1; r <= count; ++r) {
    ASSERT_TRUE(t.ReadRecord(r, &rec).ok());
    db::Value code;
    db::Value memo;
    ASSERT_TRUE(t.GetValue(rec, 0, &code).ok());
    ASSERT_TRUE(t.GetValue(rec, 1, &memo).ok()) << r;
    const std::string c = rt::RTrim(std::get<std::string>(code));
    ASSERT_NE(c.find('-'), std::string::npos) << r;
    const int i = std::stoi(c.substr(c.find('-') + 1));
    EXPECT_EQ(std::get<std::string>(memo), c + std::string(static_cast<size_t>(i % 150), '.')) << r;
  }
  EXPECT_EQ(Appender(path, 99, 3), 0);
  EXPECT_EQ(t.RecordCount(), count + 3);
}

}  // namespace dbf_multiprocess_test
