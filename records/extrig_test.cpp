/*
 * Checks the search, copy and deletion of row extensions on tables created anew for each test. Add
 * stores the source records, the helpers act on them through another EXTRIG object, and the
 * outcome is read back by key. The last two tests cover both sides of locking: a record held
 * through another object, and records the calling table holds itself.
 */
#include "records/extrig.h"

#include "records/documents_test_support.h"

namespace documents {
namespace {

class ExtrigTest : public testsupport::YearTest {
 protected:
  void SetUp() override { MakeYear({"EXTRIG", "LOCK"}); }
  // Appends a committed record under `key` with a description and slots.
  void Add(const std::string& key, const std::string& dext, const std::string& dati1 = "", double valo4 = 0) {
    EXTRIG t;
    ASSERT_TRUE(t.Append());
    ASSERT_TRUE(t.NRIGA(key) && t.DEXT(dext) && t.DATI1(dati1) && t.VALO4(valo4) && t.DATI8("fine"));
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }
};

TEST_F(ExtrigTest, KeysAreMatchedWhole) {
  Add("          1    10", "dieci");
  EXTRIG t;
  EXPECT_FALSE(SeekExtension(t, "          1     1"));
  // One character short of the stored key: padding turns it into "1" and a blank where the record
  // has "10", so the last character differs. Without the padding it would match as a prefix.
  EXPECT_FALSE(SeekExtension(t, "          1    1"));  // a prefix of the stored key
  EXPECT_FALSE(SeekExtension(t, "   "));
  ASSERT_TRUE(SeekExtension(t, "          1    10"));
  EXPECT_EQ(t.DEXT(), "dieci");
}

TEST_F(ExtrigTest, CopyTakesEverySlotUnderTheNewKeyAndKeepsTheSource) {
  Add("          1    1", "riga uno\r\nseconda", "lotto 7", 12.34567);
  EXTRIG t;
  uint32_t recno = 0;
  ASSERT_EQ(CopyExtension(t, "          1    1", "          9    4", &recno), ExtResult::kDone);
  // CopyExtension leaves the new record locked for its caller, so the test has to release it.
  t.Unlock();
  EXPECT_GT(recno, 1u);
  // Reads through a second, read-only object, so the values come from the committed record and not
  // from the state of `t`.
  EXTRIG r({}, true, true);
  ASSERT_TRUE(SeekExtension(r, "          9    4"));
  EXPECT_EQ(r.RecNo(), recno);
  EXPECT_EQ(r.DEXT(), "riga uno\r\nseconda");
  EXPECT_EQ(rt::RTrim(r.DATI1()), "lotto 7");
  EXPECT_EQ(rt::RTrim(r.DATI8()), "fine");
  EXPECT_DOUBLE_EQ(r.VALO4(), 12.34567);
  ASSERT_TRUE(SeekExtension(r, "          1    1"));
  EXPECT_EQ(r.DEXT(), "riga uno\r\nseconda");
  // A line without extension is copied without one.
  EXPECT_EQ(CopyExtension(t, "          1    2", "          9    5"), ExtResult::kNone);
  // The source and its one copy: the kNone call before must not have appended an empty record.
  EXPECT_EQ(t.CountLive(), 2u);
}

TEST_F(ExtrigTest, DeleteWaitsForTheLockAndLeavesAHeldRecord) {
  Add("          3    1", "tre");
  EXTRIG other;
  ASSERT_TRUE(SeekExtension(other, "          3    1"));
  ASSERT_TRUE(other.RLock());
  EXTRIG t;
  EXPECT_EQ(DeleteExtension(t, "          3    1"), ExtResult::kLocked);
  // The refused deletion must leave the record findable, not just report kLocked.
  EXPECT_TRUE(SeekExtension(t, "          3    1"));
  other.Unlock();
  EXPECT_EQ(DeleteExtension(t, "          3    1"), ExtResult::kDone);
  EXPECT_FALSE(SeekExtension(t, "          3    1"));
  EXPECT_EQ(DeleteExtension(t, "          3    1"), ExtResult::kNone);
  EXPECT_TRUE(t.Locks().empty());
}

TEST_F(ExtrigTest, DeleteKeepsTheCallersLocks) {
  Add("          4    1", "a");
  Add("          4    2", "b");
  EXTRIG t;
  ASSERT_TRUE(SeekExtension(t, "          4    1"));
  // Locked by record number, which adds to the locks already held; the second RLock below keeps
  // this one.
  ASSERT_TRUE(t.RLock(t.RecNo()));
  ASSERT_TRUE(SeekExtension(t, "          4    2"));
  ASSERT_TRUE(t.RLock(t.RecNo()));
  EXPECT_EQ(DeleteExtension(t, "          4    1"), ExtResult::kDone);
  // Both locks remain, even the one on the deleted record, because DeleteExtension found it
  // already held and so released nothing.
  EXPECT_EQ(t.Locks().size(), 2u);
}

}  // namespace
}  // namespace documents
