// Record and file locks of the table cursor: two objects on one file behave
// like two workstations.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/db/dbserver.h"
#include "platform/db/dbserver_test_util.h"
#include "platform/testing/processes.h"
#include "platform/testing/tempdir.h"

namespace db::dbtest {
namespace {

class DbServerLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = MakeSample(dir_, false);
    ASSERT_TRUE(a_.Open(path_));
    ASSERT_TRUE(b_.Open(path_));
  }
  testing_support::TempDir dir_;
  std::string path_;
  DbServer a_;
  DbServer b_;
};

TEST_F(DbServerLockTest, RecordLocksBelongToTheObject) {
  ASSERT_TRUE(a_.GoTo(1));
  ASSERT_TRUE(b_.GoTo(1));
  EXPECT_TRUE(a_.RLock());
  EXPECT_TRUE(a_.RLock());  // re-lock by the same object
  EXPECT_FALSE(b_.RLock());  // refused at once
  EXPECT_TRUE(b_.Status().IsLocked());

  // With a number: added to the locks held.
  EXPECT_TRUE(a_.RLock(2));
  EXPECT_TRUE(a_.IsLocked(1));
  EXPECT_TRUE(a_.IsLocked(2));
  EXPECT_FALSE(b_.RLock(2));
  EXPECT_FALSE(a_.RLock(0));
  EXPECT_FALSE(a_.RLock(99));

  // Without a number: only the current record stays locked.
  ASSERT_TRUE(a_.GoTo(3));
  EXPECT_TRUE(a_.RLock());
  EXPECT_EQ(a_.Locks(), (std::set<uint32_t>{3}));
  EXPECT_TRUE(b_.RLock(1));
  EXPECT_TRUE(b_.RLock(2));
  EXPECT_FALSE(b_.RLock(3));

  a_.Unlock();
  EXPECT_TRUE(a_.Locks().empty());
  EXPECT_TRUE(b_.RLock(3));
}

// A record refused is told held by another object of this process (a
// window of the same program) or by another process; an object's own locks
// are neither, and a closed object holds nothing.
TEST_F(DbServerLockTest, AHeldRecordIsToldHeldHereOrByAnotherProcess) {
  ASSERT_TRUE(a_.RLock(1));
  EXPECT_TRUE(b_.LockedElsewhere(1));
  EXPECT_TRUE(b_.LockedInThisProcess(1));
  EXPECT_FALSE(a_.LockedElsewhere(1));
  EXPECT_FALSE(a_.LockedInThisProcess(1));
  EXPECT_FALSE(b_.LockedElsewhere(2));
  EXPECT_FALSE(b_.LockedInThisProcess(2));
  ASSERT_TRUE(a_.FLock());
  EXPECT_TRUE(b_.LockedInThisProcess(5)) << "the file lock holds every record";
  a_.Close();
  EXPECT_FALSE(b_.LockedElsewhere(1));
  EXPECT_FALSE(b_.LockedInThisProcess(1));
  {
    testing_support::HoldingProcess other([this]() -> std::shared_ptr<void> {
      auto t = std::make_shared<DbServer>();
      return t->Open(path_) && t->RLock(3) ? t : nullptr;
    });
    ASSERT_TRUE(other.ready());
    EXPECT_TRUE(b_.LockedElsewhere(3));
    EXPECT_FALSE(b_.LockedInThisProcess(3));
  }
  EXPECT_FALSE(b_.LockedElsewhere(3));
}

TEST_F(DbServerLockTest, FileLockAgainstRecordLocks) {
  ASSERT_TRUE(b_.RLock(4));
  EXPECT_FALSE(a_.FLock());  // another object holds a record
  b_.Unlock();
  ASSERT_TRUE(a_.FLock());
  EXPECT_TRUE(a_.RLock(4));  // inside its own file lock
  EXPECT_FALSE(b_.RLock(4));
  EXPECT_FALSE(b_.RLock(7));
  EXPECT_FALSE(b_.FLock());
  a_.Unlock();
  EXPECT_TRUE(b_.RLock(7));
}

TEST_F(DbServerLockTest, CloseReleasesEverything) {
  ASSERT_TRUE(a_.RLock(1));
  ASSERT_TRUE(a_.RLock(2));
  a_.Close();
  EXPECT_TRUE(b_.RLock(1));
  EXPECT_TRUE(b_.RLock(2));
  b_.Unlock();
  ASSERT_TRUE(a_.Open(path_));
  ASSERT_TRUE(a_.FLock());
  a_.Close();
  EXPECT_TRUE(b_.FLock());
}

TEST_F(DbServerLockTest, ClosingAnotherObjectOfTheProcessKeepsLocks) {
  ASSERT_TRUE(a_.RLock(5));
  {
    DbServer passer;  // opened and closed per call, as counters are
    ASSERT_TRUE(passer.Open(path_));
  }
  EXPECT_FALSE(b_.RLock(5));
}

TEST_F(DbServerLockTest, AutoModeLocksAtFirstWriteAndFailsWhenRefused) {
  a_.SetConcurrency(DbServer::Concurrency::kAuto);
  ASSERT_TRUE(b_.RLock(1));
  ASSERT_TRUE(a_.GoTo(1));
  EXPECT_FALSE(a_.FieldPut("NAME", std::string("lost?")));
  EXPECT_TRUE(a_.Status().IsLocked());
  EXPECT_FALSE(a_.Delete());
  b_.Unlock();

  ASSERT_TRUE(a_.GoTo(2));
  ASSERT_TRUE(a_.FieldPut("NAME", std::string("auto")));
  EXPECT_TRUE(a_.IsLocked(2));
  EXPECT_FALSE(b_.RLock(2));
  ASSERT_TRUE(a_.Commit());
  EXPECT_FALSE(a_.IsLocked(2));  // taken by the rule, released at commit
  EXPECT_TRUE(b_.RLock(2));
  b_.Unlock();

  // Released by a move as well; an explicit lock is never released by it.
  ASSERT_TRUE(a_.GoTo(3));
  ASSERT_TRUE(a_.FieldPut("QTY", 1.0));
  ASSERT_TRUE(a_.GoTo(4));
  EXPECT_TRUE(b_.RLock(3));
  ASSERT_TRUE(a_.RLock());
  ASSERT_TRUE(a_.FieldPut("QTY", 2.0));
  ASSERT_TRUE(a_.Commit());
  EXPECT_TRUE(a_.IsLocked(4));
}

TEST_F(DbServerLockTest, NoneModeWritesWithoutLocks) {
  a_.SetConcurrency(DbServer::Concurrency::kNone);
  ASSERT_TRUE(b_.RLock(1));
  ASSERT_TRUE(a_.GoTo(1));
  ASSERT_TRUE(a_.FieldPut("NAME", std::string("unlocked")));
  ASSERT_TRUE(a_.Commit());
  EXPECT_FALSE(a_.IsLocked(1));
  ASSERT_TRUE(b_.GoTo(1));
  EXPECT_EQ(Text(b_.FieldGet("NAME")), "unlocked    ");
}

TEST_F(DbServerLockTest, LockReadsTheRecordAgain) {
  ASSERT_TRUE(a_.GoTo(6));
  ASSERT_TRUE(b_.GoTo(6));
  ASSERT_TRUE(b_.RLock());
  ASSERT_TRUE(b_.FieldPut("QTY", 42.0));
  ASSERT_TRUE(b_.Commit());
  b_.Unlock();
  ASSERT_TRUE(a_.RLock());
  EXPECT_EQ(Number(a_.FieldGet("QTY")), 42);
}

// Bulk work under the file lock writes its index changes once, when the lock
// ends: another object walks the index as it was until then (its records
// are there, its keys are not yet), and sees every key after.
TEST_F(DbServerLockTest, FileLockHoldsIndexChangesUntilUnlock) {
  a_.Close();
  b_.Close();
  {
    DbServer x;
    ASSERT_TRUE(x.Open(path_, false));
    AddSampleTags(x);
  }
  ASSERT_TRUE(a_.Open(path_));
  ASSERT_TRUE(b_.Open(path_));
  ASSERT_TRUE(a_.FLock());
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(a_.Append());
    ASSERT_TRUE(a_.FieldPut("CODE", "Z" + std::to_string(i)));
    ASSERT_TRUE(a_.Commit()) << a_.Status().ToString();
  }
  ASSERT_TRUE(a_.SetOrder("CODE"));
  EXPECT_TRUE(a_.Seek(std::string("Z299")));  // the writer sees its own changes
  EXPECT_EQ(b_.LastRec(), SampleRows().size() + 300);
  ASSERT_TRUE(b_.SetOrder("CODE"));
  EXPECT_EQ(Walk(b_).size(), SampleRows().size());
  a_.Unlock();
  EXPECT_EQ(Walk(b_).size(), SampleRows().size() + 300);
  EXPECT_TRUE(b_.Seek(std::string("Z17")));
  EXPECT_TRUE(b_.CheckIndexes().ok()) << b_.CheckIndexes().ToString();
  ASSERT_TRUE(b_.GoTo(1));
  ASSERT_TRUE(b_.FieldPut("CODE", std::string("AAA")));
  EXPECT_TRUE(b_.Commit()) << b_.Status().ToString();
}

}  // namespace
}  // namespace db::dbtest
