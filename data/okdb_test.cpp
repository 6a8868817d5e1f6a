/*
 * Exercises the open checks, the quiet scope, saving and restoring a table's position, and the
 * duplicate key lookup against sample tables in temporary directories. The open checks run in a
 * fixture that replaces the retry clock and the message sink, so waits are read from a virtual
 * clock and boxes from a recording. The other tests need neither and build their own table.
 */
#include "data/okdb.h"

#include <gtest/gtest.h>

#include <string>

#include "data/data_test_support.h"
#include "data/riposerv.h"
#include "platform/db/dbserver_test_util.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"

namespace data {
namespace okdb_test {

using rt::RecordingSink;
using testing_support::TempDir;

// Member order matters: each guard is declared after the object it refers to, so it is constructed
// later and destroyed first, while that object still exists.
class OpenCheckTest : public ::testing::Test {
 protected:
  std::vector<std::string> Errors() const { return sink_.Texts(RecordingSink::Event::Error); }

  TempDir dir_;
  testsupport::VirtualClock clock_;
  ScopedRetryClock clockGuard_{clock_};
  RecordingSink sink_;
  rt::ScopedMessageSink sinkGuard_{sink_};
};

TEST_F(OpenCheckTest, ACleanTableReturnsAtOnceAndShowsNothing) {
  db::DbServer t;
  ASSERT_TRUE(t.Open(db::dbtest::MakeSample(dir_)));
  // Starts away from the top so that the move to record 7 by OKINDX shows.
  ASSERT_TRUE(t.GoTo(5));
  EXPECT_TRUE(OKDB(t, "npro.tdz"));
  // The tag is given in lower case and must still select the order found as CODE.
  EXPECT_TRUE(OKINDX(t, "sample.tdz", "code"));
  EXPECT_EQ(t.IndexOrd(), t.OrderNumber("CODE"));
  EXPECT_EQ(t.RecNo(), 7u) << "OKINDX goes top in the selected order ('--X' first)";
  EXPECT_EQ(clock_.Pauses(), 0);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(OpenCheckTest, AFailedOpenWaitsFiveSecondsThenNamesTheFile) {
  db::DbServer t;
  ASSERT_FALSE(t.Open(dir_.file("npro.tdz")));
  // Starting at 700 puts the clock off a whole second; the bounds accept a wait of 4000 to 5000 ms
  // instead of fixing its exact end.
  clock_.StartAt(700);
  EXPECT_FALSE(OKDB(t, "npro.tdz"));
  EXPECT_GE(clock_.ElapsedMs(), 4000);
  EXPECT_LE(clock_.ElapsedMs(), 5000);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0],
            "Il file NPRO sembra corrotto o mancante !\rAVVIARE LA MANUTENZIONE.\r\r"
            "Se il problema si ripete, rivolgersi al centro di assistenza.");
}

TEST_F(OpenCheckTest, ADamagedIndexIsNamedAtOnce) {
  const std::string path = db::dbtest::MakeSample(dir_);
  std::string bytes = testing_support::ReadFileBytes(dir_.file("sample.cdx"));
  // The explicit length 4 is needed because the bytes begin with zeros: built from the plain
  // literal, the string would be empty and the replace would shorten the file.
  bytes.replace(1536, 4, std::string("\x00\x00\x00\x7f", 4));  // the first tag's root out of the file
  ASSERT_TRUE(testing_support::WriteFileBytes(dir_.file("sample.cdx"), bytes));
  db::DbServer t;
  ASSERT_TRUE(t.Open(path));
  ASSERT_TRUE(t.IndexDamaged());
  EXPECT_FALSE(OKINDX(t, "sample.tdz", "CODE"));
  EXPECT_EQ(clock_.ElapsedMs(), 0);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].substr(0, 46), "Il file indice SAMPLE sembra corrotto o mancan");
}

TEST_F(OpenCheckTest, AMissingTagNamesTheIndexFile) {
  db::DbServer t;
  ASSERT_TRUE(t.Open(db::dbtest::MakeSample(dir_)));
  // The open table is the sample, yet the box says NPRO: the name shown comes from the argument,
  // not from the table.
  EXPECT_FALSE(OKINDX(t, "npro.tdz", "NOSUCH"));
  EXPECT_GE(clock_.ElapsedMs(), 4000);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0],
            "Il file indice NPRO sembra corrotto o mancante !\rAVVIARE LA MANUTENZIONE.\r\r"
            "Se il problema si ripete, rivolgersi al centro di assistenza.");
}

TEST_F(OpenCheckTest, QuietChecksNeitherShowNorTry) {
  QuietCheckScope quiet;
  db::DbServer t;
  ASSERT_TRUE(t.Open(db::dbtest::MakeSample(dir_)));
  ASSERT_TRUE(t.GoTo(5));
  EXPECT_FALSE(OKINDX(t, "npro.tdz", "NOSUCH"));
  // Even a tag that exists gives false, so under a quiet scope false means "not checked" and not
  // "damaged".
  EXPECT_FALSE(OKINDX(t, "npro.tdz", "CODE"));
  EXPECT_EQ(t.IndexOrd(), 0) << "no order selected";
  EXPECT_EQ(t.RecNo(), 5u) << "not moved";
  EXPECT_EQ(clock_.Pauses(), 0);
  // Comes after the pause count is checked, because OKDB still retries when quiet and only leaves
  // out the box.
  db::DbServer missing;
  EXPECT_FALSE(OKDB(missing, "npro.tdz"));
  EXPECT_TRUE(Errors().empty());
}

TEST(QuietCheckScope, Nests) {
  EXPECT_FALSE(lQuietCheck);
  {
    QuietCheckScope outer;
    {
      // When the inner scope ends it puts back true, the value it found, so the flag stays set
      // until the outer scope ends.
      QuietCheckScope inner;
    }
    EXPECT_TRUE(lQuietCheck);
  }
  EXPECT_FALSE(lQuietCheck);
}

// Save and restore around a search that changes everything.
TEST(Riposerv, GivesBackOrderScopesFilterAndRecord) {
  TempDir dir;
  db::DbServer t;
  ASSERT_TRUE(t.Open(db::dbtest::MakeSample(dir)));
  ASSERT_TRUE(t.SetOrder(5));  // CAUS: CAUSALE+CODE
  ASSERT_TRUE(t.SetFilter("SubStr(CAUSALE,2,1) == 'V'"));
  ASSERT_TRUE(t.OrderScope(db::DbServer::kTop, std::string("BVF")));
  ASSERT_TRUE(t.OrderScope(db::DbServer::kBottom, std::string("BVF")));
  ASSERT_TRUE(t.GoTop());
  // One step below the top, so a restore that merely went to the top would be noticed.
  ASSERT_TRUE(t.Skip(1));
  const uint32_t here = t.RecNo();
  int notified = 0;
  t.Attach([&notified](const db::Notification&) { ++notified; });

  // With one argument RIPOSERV takes the snapshot; with the table and a snapshot it puts the state
  // back.
  const SavedPosition saved = RIPOSERV(t);
  EXPECT_EQ(saved.recno, here);
  EXPECT_EQ(saved.order, 5);
  EXPECT_EQ(saved.topScope, db::Value(std::string("BVF")));
  EXPECT_EQ(saved.filter, "SubStr(CAUSALE,2,1) == 'V'");
  t.SetOrder("NAME");
  t.ClearFilter();
  t.SetFilter("QTY > 100");
  t.GoTop();
  // Read before the restore, so the test makes no claim about notifications sent by the restore
  // itself.
  EXPECT_EQ(notified, 0) << "no notification between save and restore";
  RIPOSERV(t, saved);

  EXPECT_EQ(t.IndexOrd(), 5);
  EXPECT_EQ(t.OrderInfo(db::DbServer::kTop), db::Value(std::string("BVF")));
  EXPECT_EQ(t.OrderInfo(db::DbServer::kBottom), db::Value(std::string("BVF")));
  EXPECT_EQ(t.Filter(), "SubStr(CAUSALE,2,1) == 'V'");
  EXPECT_EQ(t.RecNo(), here);
  // Walking the table shows that the restored scope and filter really limit the records, beyond
  // being reported back.
  EXPECT_EQ(db::dbtest::Walk(t), (std::vector<uint32_t>{1, 3, 6, 8}));
}

// An empty state has to be restored too: the filter and top scope set after the snapshot must be
// removed. The walk over 8 records confirms that neither still hides any.
TEST(Riposerv, AnEmptyFilterAndNoScopeComeBackEmpty) {
  TempDir dir;
  db::DbServer t;
  ASSERT_TRUE(t.Open(db::dbtest::MakeSample(dir)));
  ASSERT_TRUE(t.SetOrder("CODE"));
  ASSERT_TRUE(t.GoTo(4));
  const SavedPosition saved = RIPOSERV(t);
  t.SetFilter("QTY > 100");
  t.OrderScope(db::DbServer::kTop, std::string("Z"));
  RIPOSERV(t, saved);
  EXPECT_EQ(t.Filter(), "");
  EXPECT_TRUE(db::IsNil(t.OrderInfo(db::DbServer::kTop)));
  EXPECT_TRUE(db::IsNil(t.OrderInfo(db::DbServer::kBottom)));
  EXPECT_EQ(t.RecNo(), 4u);
  EXPECT_EQ(db::dbtest::Walk(t).size(), 8u);
}

// The last argument says whether the current record counts as a match. From record 1, "AB" gives 4
// with false and 1 with true; 0 means no match. Trailing blanks in the key make no difference.
TEST(CheckDupString, FindsAnotherRecordWithTheKeyAndKeepsThePosition) {
  TempDir dir;
  db::DbServer t;
  ASSERT_TRUE(t.Open(db::dbtest::MakeSample(dir)));
  ASSERT_TRUE(t.SetOrder("NAME"));
  ASSERT_TRUE(t.GoTo(1));  // CODE "AB", as record 4
  EXPECT_EQ(CHECKDUPSTRING(t, "CODE", "AB", false), 4u);
  EXPECT_EQ(CHECKDUPSTRING(t, "CODE", "AB    ", true), 1u);
  EXPECT_EQ(CHECKDUPSTRING(t, "CODE", "ABC", false), 2u);
  EXPECT_EQ(CHECKDUPSTRING(t, "CODE", "A", false), 0u) << "a prefix is not an equal key";
  ASSERT_TRUE(t.GoTo(2));
  EXPECT_EQ(CHECKDUPSTRING(t, "CODE", "ABC", false), 0u) << "only the current record";
  // The lookups went by CODE, yet the record and the NAME order chosen beforehand must still be in
  // place.
  EXPECT_EQ(t.RecNo(), 2u);
  EXPECT_EQ(t.IndexOrd(), t.OrderNumber("NAME"));
}

}  // namespace okdb_test
}  // namespace data
