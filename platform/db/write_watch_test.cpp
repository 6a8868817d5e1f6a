// The watcher of record writes: what it is shown, and that its refusal
// keeps the record as it was.
#include "platform/db/write_watch.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/db/dbserver.h"
#include "platform/db/dbserver_test_util.h"
#include "platform/testing/tempdir.h"

namespace db::dbtest {
namespace {

// Each test gets a fresh sample table open in t_ and a watcher that copies what it is shown into
// seen_ before it answers. A refused write is therefore in seen_ too.
class WriteWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = MakeSample(dir_);
    ASSERT_TRUE(t_.Open(path_)) << t_.Status().ToString();
    SetWriteWatcher([this](const RecordWrite& w) {
      seen_.push_back(w);
      return refuse_ ? Status::IOError("refused") : Status::OK();
    });
  }
  // The watcher captures this and outlives the fixture in its thread-local slot, so a later write
  // on this thread would call into a destroyed object if it stayed.
  void TearDown() override { SetWriteWatcher({}); }

  testing_support::TempDir dir_;
  std::string path_;
  DbServer t_;
  std::vector<RecordWrite> seen_;
  bool refuse_ = false;
};

TEST_F(WriteWatchTest, SeesTheChangedFieldsBeforeAndAfter) {
  ASSERT_TRUE(t_.GoTo(3));
  ASSERT_TRUE(t_.FieldPut("QTY", 4.25));
  ASSERT_TRUE(t_.FieldPut("NOTE", std::string("riga\tuno\ndue")));
  ASSERT_TRUE(t_.FieldPut("NAME", std::string("Verdi")));  // the same value: no change
  ASSERT_TRUE(t_.Commit());
  // The separate FieldPut calls are gathered into one write, announced at Commit.
  ASSERT_EQ(seen_.size(), 1u);
  const RecordWrite& w = seen_[0];
  EXPECT_EQ(w.path, t_.Path());
  EXPECT_EQ(w.recno, 3u);
  EXPECT_FALSE(w.appended);
  EXPECT_FALSE(w.deletedBefore || w.deletedAfter);
  ASSERT_EQ(w.changes.size(), 2u);
  EXPECT_EQ(w.changes[0].field, "QTY");
  EXPECT_EQ(w.changes[0].before, Value(2.5));
  EXPECT_EQ(w.changes[0].after, Value(4.25));
  EXPECT_EQ(w.changes[1].field, "NOTE");
  EXPECT_EQ(w.changes[1].after, Value(std::string("riga\tuno\ndue")));

  ASSERT_TRUE(t_.Delete());
  // Delete is announced without a Commit by the test; only the deleted flag differs, so there are
  // no field changes.
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_TRUE(seen_[1].changes.empty());
  EXPECT_FALSE(seen_[1].deletedBefore);
  EXPECT_TRUE(seen_[1].deletedAfter);
}

TEST_F(WriteWatchTest, AnAppendedRecordWasADeletedBlank) {
  ASSERT_TRUE(t_.Append());
  ASSERT_TRUE(t_.FieldPut("CODE", std::string("NEW")));
  ASSERT_TRUE(t_.Commit());
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_TRUE(seen_[0].appended);
  EXPECT_TRUE(seen_[0].deletedBefore);
  EXPECT_FALSE(seen_[0].deletedAfter);
  EXPECT_EQ(seen_[0].recno, t_.RecNo());
  ASSERT_EQ(seen_[0].changes.size(), 1u);
  // The blank has its full width: six spaces for CODE, not an empty string.
  EXPECT_EQ(seen_[0].changes[0].before, Value(std::string(6, ' ')));
}

TEST_F(WriteWatchTest, ARefusedWriteLeavesTheRecordOtherThreadsAndPausesUnseen) {
  refuse_ = true;
  ASSERT_TRUE(t_.GoTo(1));
  ASSERT_TRUE(t_.FieldPut("QTY", 99.0));
  EXPECT_FALSE(t_.Commit());
  // A second server reads the record for itself, so that the 99.0 put into t_ cannot stand in for
  // what the file holds.
  DbServer other;
  ASSERT_TRUE(other.Open(path_));
  ASSERT_TRUE(other.GoTo(1));
  EXPECT_EQ(other.FieldGet("QTY"), Value(5.0));
  // Another thread writes unwatched.
  seen_.clear();
  // refuse_ is still true here, so a Commit that succeeds shows that the refusal does not reach
  // this thread either.
  std::thread([&] {
    DbServer t;
    ASSERT_TRUE(t.Open(path_));
    ASSERT_TRUE(t.GoTo(2));
    ASSERT_TRUE(t.FieldPut("QTY", 11.0));
    ASSERT_TRUE(t.Commit());
  }).join();
  EXPECT_TRUE(seen_.empty());
  // Paused and back.
  refuse_ = false;
  {
    // Its destructor puts the watcher back at the closing brace, which is why the 9.0 written
    // afterwards is seen.
    const UnwatchedWrites unwatched;
    ASSERT_TRUE(t_.GoTo(4) && t_.FieldPut("QTY", 8.0) && t_.Commit());
  }
  EXPECT_TRUE(seen_.empty());
  ASSERT_TRUE(t_.GoTo(4) && t_.FieldPut("QTY", 9.0) && t_.Commit());
  EXPECT_EQ(seen_.size(), 1u);
}

// The written watcher hears of a write made, never of one refused: work that
// notes its writes tells the two apart by it.
TEST_F(WriteWatchTest, AWriteMadeIsToldAfterItAndARefusedOneNever) {
  std::vector<std::pair<std::string, uint32_t>> written;
  SetWrittenWatcher([&](const std::string& path, uint32_t recno) { written.emplace_back(path, recno); });
  ASSERT_TRUE(t_.GoTo(2) && t_.FieldPut("QTY", 7.5) && t_.Commit());
  {
    const UnwatchedWrites unwatched;
    ASSERT_TRUE(t_.GoTo(4) && t_.FieldPut("QTY", 8.0) && t_.Commit());
  }
  refuse_ = true;
  ASSERT_TRUE(t_.GoTo(3) && t_.FieldPut("QTY", 1.0));
  EXPECT_FALSE(t_.Commit());
  // Removed before the local vector that it captures by reference is gone; TearDown clears the
  // other watcher only.
  SetWrittenWatcher({});
  // Record 4 was written while both watchers were set aside and record 3 was refused, which leaves
  // record 2.
  EXPECT_EQ(written, (std::vector<std::pair<std::string, uint32_t>>{{t_.Path(), 2}}));
}

}  // namespace
}  // namespace db::dbtest
