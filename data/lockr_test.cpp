#include "data/lockr.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <thread>

#include "data/creamydb.h"
#include "data/data_test_support.h"
#include "data/table_folders.h"
#include "platform/db/dbserver_test_util.h"
#include "platform/testing/tempdir.h"
#include "shell/core/globals.h"

namespace data {
namespace lockr_test {

using testing_support::TempDir;

// Another workstation: a child process that locks some records of a table,
// says so through a pipe, holds them for a real time and ends (its locks go
// with it).
class Holder {
 public:
  Holder(const std::string& path, std::initializer_list<uint32_t> records, int holdMs) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      db::DbServer t;
      bool ok = t.Open(path);
      for (const uint32_t r : records) ok = ok && t.RLock(r);
      const char c = ok ? '1' : '0';
      if (write(fds[1], &c, 1) != 1) _exit(2);
      std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
      _exit(0);
    }
    close(fds[1]);
    char c = 0;
    ready_ = read(fds[0], &c, 1) == 1 && c == '1';
    close(fds[0]);
  }
  ~Holder() {
    if (pid_ > 0) {
      // Done with it: end a long hold now rather than wait it out.
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  bool ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

// Scaled time: 1 s of the lock helpers' clock is 200 ms of real time, so a
// child holding a record for "3 s" holds it 600 ms.
constexpr int kScale = 5;

class LockrTest : public ::testing::Test {
 protected:
  void SetUp() override { path_ = db::dbtest::MakeSample(dir_, false); }
  bool OpenTable() { return t_.Open(path_); }
  int64_t ScaledMs() const { return clock_.ScaledMs(); }

  TempDir dir_;
  std::string path_;
  db::DbServer t_;
  testsupport::ScaledClock clock_{kScale};
  ScopedRetryClock guard_{clock_};
};

TEST_F(LockrTest, ARecordHeldThreeSecondsIsObtainedWithTheDefaultTimeout) {
  ASSERT_TRUE(OpenTable());
  ASSERT_TRUE(t_.GoTo(2));
  Holder other(path_, {2}, 3000 / kScale);
  ASSERT_TRUE(other.ready());
  EXPECT_TRUE(LOCKR(t_));
  EXPECT_TRUE(t_.IsLocked(2));
  EXPECT_GE(ScaledMs(), 2500);
  EXPECT_LT(ScaledMs(), 5000);
}

TEST_F(LockrTest, ARecordHeldTenSecondsIsRefusedAfterAboutFiveSeconds) {
  ASSERT_TRUE(OpenTable());
  ASSERT_TRUE(t_.GoTo(2));
  Holder other(path_, {2}, 20000 / kScale);
  ASSERT_TRUE(other.ready());
  for (const unsigned timeout : {0u, 5u}) {
    const int64_t start = ScaledMs();
    EXPECT_FALSE(LOCKR(t_, timeout)) << timeout;
    EXPECT_GE(ScaledMs() - start, 4000) << timeout;
    EXPECT_LT(ScaledMs() - start, 6000) << timeout;
    EXPECT_TRUE(t_.Locks().empty());
  }
}

TEST_F(LockrTest, ATimeoutOfOneSecondTriesUntilTheSecondChanges) {
  ASSERT_TRUE(OpenTable());
  ASSERT_TRUE(t_.GoTo(1));
  Holder other(path_, {1}, 3000 / kScale);
  ASSERT_TRUE(other.ready());
  const int64_t start = ScaledMs();
  EXPECT_FALSE(LOCKR(t_, 1));
  EXPECT_LT(ScaledMs() - start, 1600);
}

TEST_F(LockrTest, LockrrAddsAndLockrKeepsOnlyTheCurrentRecord) {
  ASSERT_TRUE(OpenTable());
  ASSERT_TRUE(t_.GoTo(1));
  ASSERT_TRUE(LOCKRR(t_, 1, 3));
  ASSERT_TRUE(LOCKRR(t_, 1, 0));  // the current record, keeping record 3
  EXPECT_EQ(t_.Locks(), (std::set<uint32_t>{1, 3}));
  ASSERT_TRUE(t_.GoTo(5));
  EXPECT_TRUE(LOCKR(t_, 1));
  EXPECT_EQ(t_.Locks(), (std::set<uint32_t>{5}));
}

TEST_F(LockrTest, LockmrOnAnEmptyTableSucceedsAtItsEnd) {
  const std::string path = dir_.file("empty.tdz");
  ASSERT_TRUE(db::DbServer::Create(path, db::dbtest::SampleFields()).ok());
  db::DbServer empty;
  ASSERT_TRUE(empty.Open(path));
  EXPECT_TRUE(LOCKMR(empty));
  EXPECT_TRUE(empty.Eof());
  EXPECT_TRUE(empty.Locks().empty());
}

TEST_F(LockrTest, LockmrLocksWhatTheFilterShowsAndEndsOnTheLastRecord) {
  ASSERT_TRUE(OpenTable());
  ASSERT_TRUE(t_.SetFilter("CAUSALE == 'BVF'"));
  EXPECT_TRUE(LOCKMR(t_, 1));
  EXPECT_EQ(t_.Locks(), (std::set<uint32_t>{1, 3, 6, 8}));
  EXPECT_EQ(t_.RecNo(), 8u);
}

TEST_F(LockrTest, LockmrWithTheThirdRecordHeldElsewhereFailsAndHoldsNothing) {
  ASSERT_TRUE(OpenTable());
  Holder other(path_, {3}, 10000 / kScale);
  ASSERT_TRUE(other.ready());
  const int64_t start = ScaledMs();
  EXPECT_FALSE(LOCKMR(t_));
  EXPECT_GE(ScaledMs() - start, 4000);
  EXPECT_LT(ScaledMs() - start, 6000);
  EXPECT_TRUE(t_.Locks().empty());
  EXPECT_EQ(t_.RecNo(), 8u) << "left on the last record";
}

// The holder of a lock is noted in the year's LOCK table, so that another
// workstation refused the record can name it; giving the lock up removes
// the note.
TEST(LockNotes, TheHolderIsNotedAndTheNoteGoesWithTheLock) {
  TempDir year;
  ASSERT_EQ(CREAMYDB(year.path(), std::vector<const TableDef*>{FindTable("LOCK")}, true, {}), "");
  {
    db::DbServer lock;
    ASSERT_TRUE(lock.Open(year.file("lock.tdz"), false));
    for (const TagDef& tag : FindTable("LOCK")->tags) {
      db::OrderSpec spec;
      spec.tag = tag.name;
      spec.key = tag.keyExpr;
      ASSERT_TRUE(lock.CreateOrder(spec));
    }
  }
  const std::string path = db::dbtest::MakeSample(year, false);
  SetTableFolders({year.path(), year.path(), year.path()});
  shell::GlobalsGuard globals;
  shell::Glob().operatorName = "MARIO";

  db::DbServer t;
  ASSERT_TRUE(t.Open(path));
  ASSERT_TRUE(t.GoTo(4));
  ASSERT_TRUE(LOCKR(t, 1));
  ASSERT_TRUE(LOCKRR(t, 1, 6));
  EXPECT_EQ(LockHolder("SAMPLE.TDZ", 4), "MARIO");
  EXPECT_EQ(LockHolder("sample.tdz", 6), "MARIO");
  EXPECT_EQ(LockHolder("sample.tdz", 5), std::nullopt);

  ASSERT_TRUE(t.GoTo(5));
  ASSERT_TRUE(LOCKR(t, 1));  // drops 4 and 6
  EXPECT_EQ(LockHolder("sample.tdz", 4), std::nullopt);
  EXPECT_EQ(LockHolder("sample.tdz", 6), std::nullopt);
  EXPECT_EQ(LockHolder("sample.tdz", 5), "MARIO");
  // Another workstation refused record 5 is told who holds it.
  db::DbServer other;
  ASSERT_TRUE(other.Open(path));
  ASSERT_TRUE(other.GoTo(5));
  EXPECT_EQ(InUseMessage("La banca è utilizzata da un altro operatore !\rRiprovare più tardi.", other),
            "La banca è utilizzata dall'operatore MARIO !\rRiprovare più tardi.");
  EXPECT_EQ(InUseMessage("La categoria è utilizzata da un altro utente,", other, 5),
            "La categoria è utilizzata dall'operatore MARIO,");
  EXPECT_EQ(InUseMessage("La banca è utilizzata da un altro operatore !", other, 4),
            "La banca è utilizzata da un altro operatore !")
      << "nobody noted: the message stays as it was";
  UNLOCKR(t);
  EXPECT_EQ(LockHolder("sample.tdz", 5), std::nullopt);
  SetTableFolders({});
}

}  // namespace lockr_test
}  // namespace data
