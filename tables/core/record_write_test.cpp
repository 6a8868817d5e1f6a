#include "tables/core/record_write.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/rt/text.h"
#include "tables/core/codmerc.h"
#include "tables/core/tables_test_support.h"

namespace tables {
namespace record_write_test {

// Two workstations: two table objects on one file, each with its own locks.
class RecordWriteTest : public testsupport::CodeTablesTest {
 protected:
  void SetUp() override {
    CodeTablesTest::SetUp();
    mineTable_ = std::make_unique<CODMERC>();
    theirsTable_ = std::make_unique<CODMERC>();
    ASSERT_EQ(AppendRecord(Mine(), [this](db::DbServer&) { return Mine().COD_MT("CAT1") && Mine().NOTE("uno"); }),
              WriteResult::kWritten);
  }
  int Live() { return static_cast<int>(Mine().CountLive()); }

  std::unique_ptr<CODMERC> mineTable_;
  std::unique_ptr<CODMERC> theirsTable_;
  CODMERC& Mine() { return *mineTable_; }
  CODMERC& Theirs() { return *theirsTable_; }
};

TEST_F(RecordWriteTest, AnUpdateWithoutTheLockWritesNothing) {
  Theirs().GoTop();
  ASSERT_TRUE(Theirs().RLock());
  Mine().GoTop();
  EXPECT_EQ(UpdateRecord(Mine(), [this](db::DbServer&) { return Mine().NOTE("due"); }), WriteResult::kLocked);
  EXPECT_GE(clock_.ElapsedMs(), 4000);  // it waited for the other workstation
  Theirs().Unlock();
  Theirs().GoTop();
  EXPECT_EQ(rt::AllTrim(Theirs().NOTE()), "uno");
  EXPECT_EQ(DeleteRecord(Mine()), WriteResult::kWritten);  // the lock is free again
  EXPECT_EQ(Live(), 0);
}

TEST_F(RecordWriteTest, ADeleteWithoutTheLockDeletesNothing) {
  Theirs().GoTop();
  ASSERT_TRUE(Theirs().RLock());
  Mine().GoTop();
  EXPECT_EQ(DeleteRecord(Mine()), WriteResult::kLocked);
  EXPECT_EQ(Live(), 1);
}

TEST_F(RecordWriteTest, AnAppendIsWholeOrAbsentForTheOtherWorkstation) {
  // While one workstation appends and fills, the other cannot lock the new
  // record, and once written it sees every field.
  ASSERT_EQ(AppendRecord(Mine(), [this](db::DbServer&) {
              const uint32_t recno = Mine().RecNo();
              EXPECT_FALSE(Theirs().RLock(recno));
              return Mine().COD_MT("CAT2") && Mine().NOTE("due");
            }),
            WriteResult::kWritten);
  EXPECT_TRUE(Mine().Locks().empty());
  ASSERT_TRUE(Theirs().SetOrder("CODMT"));
  ASSERT_TRUE(Theirs().Seek(db::Value(std::string("CAT2"))));
  EXPECT_EQ(rt::AllTrim(Theirs().NOTE()), "due");

  // A fill that fails leaves no blank record behind.
  EXPECT_EQ(AppendRecord(Mine(), [this](db::DbServer&) { return Mine().COD_MT("CAT3") && false; }),
            WriteResult::kFailed);
  EXPECT_EQ(Live(), 2);
  EXPECT_EQ(Mine().LastRec(), 3u);  // the record exists, deleted
}

TEST_F(RecordWriteTest, AFailedFillPutsTheOldValuesBack) {
  Mine().GoTop();
  EXPECT_EQ(UpdateRecord(Mine(), [this](db::DbServer&) { return Mine().NOTE("changed") && false; }),
            WriteResult::kFailed);
  Theirs().GoTop();
  EXPECT_EQ(rt::AllTrim(Theirs().NOTE()), "uno");
  EXPECT_TRUE(Mine().Locks().empty());
}

TEST_F(RecordWriteTest, NoCurrentRecordNoWrite) {
  Mine().GoBottom();
  Mine().Skip(1);
  ASSERT_TRUE(Mine().Eof());
  EXPECT_EQ(UpdateRecord(Mine(), [](db::DbServer&) { return true; }), WriteResult::kFailed);
  EXPECT_EQ(DeleteRecord(Mine()), WriteResult::kFailed);
}

}  // namespace record_write_test
}  // namespace tables
