#include "data/record_write.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/data_test_support.h"
#include "data/datatable.h"
#include "data/held_record.h"
#include "data/lockr.h"
#include "platform/rt/messages.h"
#include "platform/rt/text.h"
#include "platform/testing/processes.h"
#include "platform/testing/tempdir.h"

namespace data {
namespace record_write_test {

// Two workstations: two table objects on one file, each with its own locks.
class RecordWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folders_ = {root_.file(""), root_.file(""), root_.file("")};
    SetTableFolders(folders_);
    testsupport::MakeTables(folders_, {"CODMERC", "OPER", "LOCK"});
    mineTable_ = OpenTable("CODMERC");
    theirsTable_ = OpenTable("CODMERC");
    ASSERT_EQ(AppendRecord(
                  Mine(),
                  [this](db::DbServer &) { return Mine().PutText("COD_MT", "CAT1") && Mine().PutText("NOTE", "uno"); }),
              WriteResult::kWritten);
  }
  void TearDown() override { SetTableFolders({}); }
  int Live() { return static_cast<int>(Mine().CountLive()); }

  testing_support::TempDir root_;
  TableFolders folders_;
  testsupport::VirtualClock clock_;
  ScopedRetryClock clockGuard_{clock_};
  rt::RecordingSink sink_;
  rt::ScopedMessageSink sinkGuard_{sink_};
  std::unique_ptr<DataTable> mineTable_;
  std::unique_ptr<DataTable> theirsTable_;
  DataTable &Mine() { return *mineTable_; }
  DataTable &Theirs() { return *theirsTable_; }
};

TEST_F(RecordWriteTest, AnUpdateWithoutTheLockWritesNothing) {
  Theirs().GoTop();
  ASSERT_TRUE(Theirs().RLock());
  Mine().GoTop();
  EXPECT_EQ(UpdateRecord(Mine(), [this](db::DbServer &) { return Mine().PutText("NOTE", "due"); }),
            WriteResult::kLocked);
  EXPECT_GE(clock_.ElapsedMs(), 4000);  // it waited for the other workstation
  Theirs().Unlock();
  Theirs().GoTop();
  EXPECT_EQ(rt::AllTrim(Theirs().Text("NOTE")), "uno");
  EXPECT_EQ(DeleteRecord(Mine()),
            WriteResult::kWritten);  // the lock is free again
  EXPECT_EQ(Live(), 0);
}

// Another workstation, in its own process, deletes the record this one is
// about to write: nothing is written, the caller learns why, and the record
// read back from disk stays deleted as it was.
TEST_F(RecordWriteTest, AnUpdateOfARecordDeletedElsewhereWritesNothing) {
  Mine().GoTop();
  const uint32_t recno = Mine().RecNo();
  ASSERT_EQ(testing_support::RunTogether(1,
                                         [](int) {
                                           std::unique_ptr<DataTable> theirs = OpenTable("CODMERC");
                                           theirs->GoTop();
                                           return DeleteRecord(*theirs) == WriteResult::kWritten ? 0 : 1;
                                         }),
            std::vector<int>{0});
  bool filled = false;
  EXPECT_EQ(UpdateRecord(Mine(),
                         [&](db::DbServer &) {
                           filled = true;
                           return Mine().PutText("NOTE", "due");
                         }),
            WriteResult::kDeleted);
  EXPECT_FALSE(filled);
  EXPECT_TRUE(Mine().Locks().empty());
  std::unique_ptr<DataTable> disk = OpenTable("CODMERC");
  ASSERT_TRUE(disk->GoTo(recno));
  EXPECT_TRUE(disk->Deleted());
  EXPECT_EQ(rt::AllTrim(disk->Text("NOTE")), "uno");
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
  ASSERT_EQ(AppendRecord(Mine(),
                         [this](db::DbServer &) {
                           const uint32_t recno = Mine().RecNo();
                           EXPECT_FALSE(Theirs().RLock(recno));
                           return Mine().PutText("COD_MT", "CAT2") && Mine().PutText("NOTE", "due");
                         }),
            WriteResult::kWritten);
  EXPECT_TRUE(Mine().Locks().empty());
  ASSERT_TRUE(Theirs().SetOrder("CODMT"));
  ASSERT_TRUE(Theirs().Seek(db::Value(std::string("CAT2"))));
  EXPECT_EQ(rt::AllTrim(Theirs().Text("NOTE")), "due");

  // A fill that fails leaves no blank record behind.
  EXPECT_EQ(AppendRecord(Mine(), [this](db::DbServer &) { return Mine().PutText("COD_MT", "CAT3") && false; }),
            WriteResult::kFailed);
  EXPECT_EQ(Live(), 2);
  EXPECT_EQ(Mine().LastRec(), 3u);  // the record exists, deleted
}

TEST_F(RecordWriteTest, AFailedFillPutsTheOldValuesBack) {
  Mine().GoTop();
  EXPECT_EQ(UpdateRecord(Mine(), [this](db::DbServer &) { return Mine().PutText("NOTE", "changed") && false; }),
            WriteResult::kFailed);
  Theirs().GoTop();
  EXPECT_EQ(rt::AllTrim(Theirs().Text("NOTE")), "uno");
  EXPECT_TRUE(Mine().Locks().empty());
}

// A refused fill commits nothing, whether it changed fields first or not:
// the record keeps its very bytes (the values read, written back, would
// store a blank number as 0,00 and a memo in a new block), through the
// table's next moves too, held or not.
TEST_F(RecordWriteTest, ARefusedFillLeavesTheRecordsBytesAsTheyWere) {
  const std::string path = root_.file("mixed.tdz");
  ASSERT_TRUE(db::DbServer::Create(path, {{"NAME", 'C', 10, 0}, {"AMOUNT", 'N', 12, 2}, {"DAY", 'D', 8, 0},
                                          {"NOTES", 'M', 10, 0}})
                  .ok());
  db::DbServer table;
  ASSERT_TRUE(table.Open(path));
  table.SetConcurrency(db::DbServer::Concurrency::kNone);
  ASSERT_EQ(AppendRecord(table, [&](db::DbServer &) { return table.FieldPut("NAME", std::string("uno")); }),
            WriteResult::kWritten);
  ASSERT_EQ(AppendRecord(table, [&](db::DbServer &) { return table.FieldPut("NAME", std::string("due")); }),
            WriteResult::kWritten);
  const std::string before = testing_support::ReadFileBytes(path);
  const struct {
    const char *what;
    RecordFill fill;
  } refusals[] = {
      {"refused before any change", [](db::DbServer &) { return false; }},
      {"refused after changes",
       [](db::DbServer &t) {
         return t.FieldPut("AMOUNT", 5.0) && t.FieldPut("NOTES", std::string("scritto")) &&
                t.FieldPut("NAME", std::string("cambiato")) && false;
       }},
  };
  for (const auto &refusal : refusals) {
    SCOPED_TRACE(refusal.what);
    ASSERT_TRUE(table.GoTop());
    EXPECT_EQ(UpdateRecord(table, refusal.fill), WriteResult::kFailed);
    EXPECT_EQ(rt::AllTrim(std::get<std::string>(table.FieldGet("NAME"))), "uno") << "shown as on disk";
    EXPECT_TRUE(table.FieldBlank("AMOUNT"));
    ASSERT_TRUE(table.GoTop());
    ASSERT_TRUE(LOCKR(table, 5));
    EXPECT_EQ(WriteHeldRecord(table, refusal.fill), WriteResult::kFailed);
    EXPECT_TRUE(table.Skip(1));  // moved on under the lock it was made under
    EXPECT_TRUE(UNLOCKR(table));
    EXPECT_EQ(testing_support::ReadFileBytes(path), before);
  }
  table.Close();
  EXPECT_EQ(testing_support::ReadFileBytes(path), before);
}

TEST_F(RecordWriteTest, NoCurrentRecordNoWrite) {
  Mine().GoBottom();
  Mine().Skip(1);
  ASSERT_TRUE(Mine().Eof());
  EXPECT_EQ(UpdateRecord(Mine(), [](db::DbServer &) { return true; }), WriteResult::kFailed);
  EXPECT_EQ(DeleteRecord(Mine()), WriteResult::kFailed);
}

}  // namespace record_write_test
}  // namespace data
