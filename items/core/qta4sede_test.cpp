#include "items/core/qta4sede.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "base/globals.h"
#include "data/data_test_support.h"
#include "data/retry_clock.h"
#include "items/core/items.h"
#include "items/core/items_test_support.h"
#include "items/core/qtasede.h"
#include "platform/db/write_watch.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "platform/testing/processes.h"

namespace warehouse {
namespace {

using Rows = std::map<std::string, double>;  // site (trimmed) -> quantity

class Qta4SedeTest : public items::testsupport::ItemsTest {
 protected:
  const std::string code_ = Code("1");

  void SetRows(const Rows& rows) {
    QTASEDE t;
    for (const auto& [site, qty] : rows) {
      ASSERT_TRUE(t.Append());
      t.CODICE(code_);
      t.SEDE(site);
      t.QTA(qty);
      ASSERT_TRUE(t.Commit());
      t.Unlock();
    }
  }
  Rows RowsOf(const std::string& code) {
    QTASEDE t({}, true, true);
    Rows out;
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      if (rt::RTrim(t.CODICE()) == rt::RTrim(code)) {
        const std::string site = rt::RTrim(t.SEDE());
        EXPECT_EQ(out.count(site), 0u) << "two rows for site '" << site << "'";
        out[site] = rt::Round(t.QTA(), 3);
      }
    }
    return out;
  }
};

TEST_F(Qta4SedeTest, TestReportsUntrackedOnlyForTheMainSite) {
  AddItem(code_, "I", "", 10);
  AddItem(Code("2"), "I", "", 10);
  const struct {
    Rows rows;
    const char* site;
    bool untracked;
    double qty;
  } cases[] = {
      {{}, "", true, 0},
      {{}, "   ", true, 0},
      {{}, "B", false, 0},
      {{{"B", 3}}, "", false, 0},  // a tracked item without a main row has 0 there
      {{{"", 2}, {"B", 3}}, "", false, 2},
      {{{"", 2}, {"B", 3}}, "B  ", false, 3},
      {{{"", 2}, {"B", 3}}, "C", false, 0},
  };
  for (const auto& c : cases) {
    {
      QTASEDE t;
      for (t.GoTop(); !t.Eof(); t.Skip()) {
        t.RLock();
        t.Delete();
        t.Commit();
      }
      t.Unlock();
    }
    SetRows(c.rows);
    const SiteStock s = TESTQ4SEDE(code_, c.site);
    EXPECT_EQ(s.untracked, c.untracked) << "site '" << c.site << "' rows " << c.rows.size();
    EXPECT_DOUBLE_EQ(s.qty, c.qty) << "site '" << c.site << "' rows " << c.rows.size();
  }
  // Another item's rows never answer for this one.
  EXPECT_TRUE(TESTQ4SEDE(Code("2"), "").untracked);
}

struct MoveCase {
  const char* name;
  double giacenza;
  Rows before;
  double qty;
  const char* site;
  const char* giving;
  Rows after;
};

class Qta4SedeMoveTest : public Qta4SedeTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Qta4SedeMoveTest, LeavesTheRowsExpected) {
  const MoveCase& c = GetParam();
  AddItem(code_, "I", "", c.giacenza);
  AddItem(Code("2"), "I", "", 50);  // a neighbour whose rows must not move
  {
    QTASEDE t;
    ASSERT_TRUE(t.Append());
    t.CODICE(Code("2"));
    t.SEDE("B");
    t.QTA(7);
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }
  SetRows(c.before);
  EXPECT_TRUE(QTA4SEDE(code_, c.qty, c.site, c.giving)) << c.name;
  EXPECT_EQ(RowsOf(code_), c.after) << c.name;
  EXPECT_EQ(RowsOf(Code("2")), (Rows{{"B", 7}})) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Qta4SedeMoveTest,
    ::testing::Values(
        MoveCase{"unload at main, untracked", 10, {}, -3, "", "", {}},
        MoveCase{"load at main, untracked", 10, {}, 5, "", "", {}},
        MoveCase{"load at B, untracked, stock 10", 10, {}, 5, "B", "", {{"", 10}, {"B", 5}}},
        MoveCase{"load at B, untracked, stock 0", 0, {}, 5, "B", "", {{"B", 5}}},
        // The giving site gives even what it does not hold: the recomputation
        // of the journal leaves the same rows.
        MoveCase{"transfer B->C, untracked", 10, {}, 4, "C", "B", {{"", 10}, {"B", -4}, {"C", 4}}},
        MoveCase{"transfer into main from B, untracked", 10, {}, 4, "", "B", {{"", 14}, {"B", -4}}},
        MoveCase{"blank giving site is no giving site", 10, {}, 4, "C", "   ", {{"", 10}, {"C", 4}}},
        MoveCase{"tracked row reaches exactly 0", 5, {{"", 2}, {"B", 3}, {"C", 1}}, -3, "B", "", {{"", 2}, {"C", 1}}},
        MoveCase{"0.0004 is 0 at three decimals", 5, {{"", 2}, {"B", 3}, {"C", 1}}, -2.9996, "B", "",
                 {{"", 2}, {"C", 1}}},
        MoveCase{"lone main row is cleaned up", 5, {{"", 2}, {"B", 3}}, -3, "B", "", {}},
        MoveCase{"0 into a new site of a tracked item stays", 5, {{"", 2}, {"B", 3}}, 0, "C", "",
                 {{"", 2}, {"B", 3}, {"C", 0}}},
        MoveCase{"transfer between tracked rows", 5, {{"", 2}, {"B", 3}}, 2, "", "B", {{"", 4}, {"B", 1}}},
        MoveCase{"giving site without row goes below 0", 5, {{"", 2}, {"B", 3}}, 1, "B", "C",
                 {{"", 2}, {"B", 4}, {"C", -1}}},
        MoveCase{"negative quantities are kept", 5, {{"", 2}, {"B", 3}}, -5, "B", "", {{"", 2}, {"B", -2}}},
        MoveCase{"main row of a tracked item moves", 5, {{"", 2}, {"B", 3}}, -1, "", "", {{"", 1}, {"B", 3}}}));

TEST_F(Qta4SedeTest, AnUndoneTransferLeavesTheRowsAsTheyWere) {
  AddItem(code_, "I", "", 10);
  ASSERT_TRUE(QTA4SEDE(code_, 4, "C", "B"));
  ASSERT_TRUE(QTA4SEDE(code_, -4, "C", "B"));
  EXPECT_EQ(RowsOf(code_), Rows{});
  SetRows({{"", 2}, {"B", 8}});
  ASSERT_TRUE(QTA4SEDE(code_, 3, "C", "B"));
  EXPECT_EQ(RowsOf(code_), (Rows{{"", 2}, {"B", 5}, {"C", 3}}));
  ASSERT_TRUE(QTA4SEDE(code_, -3, "C", "B"));
  EXPECT_EQ(RowsOf(code_), (Rows{{"", 2}, {"B", 8}}));
}

TEST_F(Qta4SedeTest, ATransferOutOfTheMainSiteLowersItAndComesBackUntracked) {
  AddItem(code_, "I", "", 10);
  {
    SiteBatch b;
    ASSERT_TRUE(b.Transfer(code_, 4, "C", ""));
  }
  EXPECT_EQ(RowsOf(code_), (Rows{{"", 6}, {"C", 4}}));
  {
    SiteBatch b;
    ASSERT_TRUE(b.Transfer(code_, 1, "", "C"));
    ASSERT_TRUE(b.Transfer(code_, 2, "", ""));  // within one site: nothing moves
  }
  EXPECT_EQ(RowsOf(code_), (Rows{{"", 7}, {"C", 3}}));
  {
    SiteBatch b;
    ASSERT_TRUE(b.Transfer(code_, -3, "", "C"));
    ASSERT_TRUE(b.Transfer(code_, 3, "", "C"));
  }
  EXPECT_EQ(RowsOf(code_), (Rows{{"", 7}, {"C", 3}}));
  {
    SiteBatch b;
    ASSERT_TRUE(b.Transfer(code_, 3, "", "C"));
  }
  EXPECT_EQ(RowsOf(code_), Rows{});
}

// The main-site row a movement seeds from the item's stock is no movement:
// work that notes its writes to undo them sees the movement's row only.
// A give-back books its movements before the item's total is put back:
// once it emptied the rows (the item untracked again), the seed it needs
// for its next movement counts what it gave back already.
TEST_F(Qta4SedeTest, ASeedIsNoMovementAndCountsWhatAGiveBackBookedAhead) {
  AddItem(code_, "I", "", 10);
  std::vector<std::string> watched;
  const db::WriteWatcher before = db::SetWriteWatcher([&](const db::RecordWrite& w) {
    watched.emplace_back();  // the main site's row, unless the write names a site
    for (const db::RecordWrite::Change& c : w.changes) {
      if (c.field == "SEDE") watched.back() = rt::RTrim(std::get<std::string>(c.after));
    }
    return db::Status::OK();
  });
  ASSERT_TRUE(QTA4SEDE(code_, 5, "B"));
  db::SetWriteWatcher(before);
  EXPECT_EQ(RowsOf(code_), (Rows{{"", 10}, {"B", 5}}));
  EXPECT_EQ(watched, std::vector<std::string>{"B"});

  // Stock 2 booked as 3 at the main site and -1 at B: a give-back of 1 at B
  // and then of 2 at C, the total (5) to be put back after them.
  AddItem(Code("2"), "I", "", 2);
  {
    QTASEDE t;
    for (const auto& [site, qty] : Rows{{"", 3}, {"B", -1}}) {
      ASSERT_TRUE(t.Append() && t.CODICE(Code("2")) && t.SEDE(site) && t.QTA(qty) && t.Commit());
      t.Unlock();
    }
  }
  {
    SiteBatch b;
    ASSERT_TRUE(b.GiveBack(Code("2"), 1, "B"));
    ASSERT_TRUE(b.GiveBack(Code("2"), 2, "C"));
  }
  EXPECT_EQ(RowsOf(Code("2")), (Rows{{"", 3}, {"C", 2}}));
}

// The main site named in the preferences is the main row: a load at it and
// a sale at the till, which sells from the main site, book the same stock,
// and no unnamed site goes below zero.
TEST_F(Qta4SedeTest, TheNamedMainSiteIsTheMainRow) {
  struct MainSite {
    MainSite() { shell::Glob().settings.sedeP = "SEDE NORD"; }
    ~MainSite() { shell::Glob().settings.sedeP.clear(); }
  } named;
  AddItem(code_, "I", "", 0);
  const auto stock = [&](double giacenza) {
    items::ITEMS t;
    t.SetOrder("CODICE");
    ASSERT_TRUE(t.Seek(db::Value(rt::PadR(code_, 20))) && t.RLock());
    t.GIACENZA(giacenza);
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  };
  ASSERT_TRUE(QTA4SEDE(code_, 10, "SEDE NORD "));
  stock(10);
  ASSERT_TRUE(QTA4SEDE(code_, -3, ""));
  stock(7);
  EXPECT_EQ(RowsOf(code_), Rows{});
  EXPECT_TRUE(TESTQ4SEDE(code_, "SEDE NORD").untracked);
  ASSERT_TRUE(QTA4SEDE(code_, 2, "SEDE SUD", "SEDE NORD"));
  EXPECT_EQ(RowsOf(code_), (Rows{{"", 5}, {"SEDE SUD", 2}}));
  EXPECT_EQ(TESTQ4SEDE(code_, "SEDE NORD").qty, 5);
  EXPECT_EQ(SiteShown(""), "SEDE NORD");
  EXPECT_EQ(SiteShown("SEDE SUD "), "SEDE SUD");
}

TEST_F(Qta4SedeTest, AnItemMissingFromTheItemTableSeedsNothing) {
  ASSERT_TRUE(QTA4SEDE(Code("99"), 5, "B"));
  EXPECT_EQ(RowsOf(Code("99")), (Rows{{"B", 5}}));
}

TEST_F(Qta4SedeTest, ARowHeldElsewhereChangesNothing) {
  AddItem(code_, "I", "", 5);
  SetRows({{"", 2}, {"B", 3}});
  QTASEDE other;
  ASSERT_TRUE(other.SetOrder("CODSEDE"));
  other.GoBottom();
  ASSERT_TRUE(other.RLock());
  EXPECT_FALSE(QTA4SEDE(code_, 4, "C"));
  EXPECT_FALSE(QTA4SEDE(code_, 4, "B", ""));
  other.Unlock();
  EXPECT_EQ(RowsOf(code_), (Rows{{"", 2}, {"B", 3}}));
  EXPECT_GE(clock_.ElapsedMs(), 5000);  // waited the usual time before giving up
  EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(Qta4SedeTest, ASeedWaitsForTheWholeTableAndGivesUpChangingNothing) {
  AddItem(code_, "I", "", 10);
  AddItem(Code("2"), "I", "", 10);
  {
    QTASEDE t;
    ASSERT_TRUE(t.Append());
    t.CODICE(Code("2"));
    t.SEDE("B");
    t.QTA(3);
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }
  QTASEDE other;  // another workstation busy with another item's row
  other.GoTop();
  ASSERT_TRUE(other.RLock());
  EXPECT_FALSE(QTA4SEDE(code_, 5, "B"));
  EXPECT_GE(clock_.ElapsedMs(), 4000);
  EXPECT_EQ(RowsOf(code_), Rows{});
  // A movement at the main site seeds nothing and needs no table lock.
  EXPECT_TRUE(QTA4SEDE(code_, -2, ""));
  other.Unlock();
  ASSERT_TRUE(QTA4SEDE(code_, 5, "B"));
  EXPECT_EQ(RowsOf(code_), (Rows{{"", 10}, {"B", 5}}));
  EXPECT_EQ(RowsOf(Code("2")), (Rows{{"B", 3}}));
}

// Two workstations moving the same item's rows at once: each row is locked
// from its read to its write, so no movement is lost.
TEST_F(Qta4SedeTest, TwoProcessesLoseNoMovement) {
  constexpr int kProcesses = 2;
  constexpr int kMoves = 150;
  AddItem(code_, "I", "", 20);
  SetRows({{"", 10}, {"B", 10}});
  data::testsupport::QuickPauseClock quickPauses;  // the lock waits are real, their pauses short
  const std::vector<int> statuses = testing_support::RunTogether(kProcesses, [&](int) {
    data::SetRetryClock(&quickPauses);  // really wait for the other process
    for (int i = 0; i < kMoves; ++i) {
      // Into B from the main site, then back half of it.
      if (!QTA4SEDE(code_, 2, "B", "") || !QTA4SEDE(code_, 1, "", "B")) return 1;
    }
    return 0;
  });
  EXPECT_EQ(statuses, std::vector<int>(kProcesses, 0));
  EXPECT_EQ(RowsOf(code_), (Rows{{"", 10 + kProcesses * kMoves}, {"B", 10 + kProcesses * kMoves}}));
}

// Two workstations making the first movement of the same untracked items at
// another site at once: each item is seeded once, so its stock is never
// counted twice.
TEST_F(Qta4SedeTest, TwoProcessesSeedAnItemOnce) {
  constexpr int kProcesses = 2;
  constexpr int kItems = 40;
  for (int i = 0; i < kItems; ++i) AddItem(Code(std::to_string(100 + i)), "I", "", 10);
  data::testsupport::QuickPauseClock quickPauses;  // the lock waits are real, their pauses short
  const std::vector<int> statuses = testing_support::RunTogether(kProcesses, [&](int) {
    data::SetRetryClock(&quickPauses);
    for (int i = 0; i < kItems; ++i) {
      if (!QTA4SEDE(Code(std::to_string(100 + i)), 5, "B")) return 1;
    }
    return 0;
  });
  EXPECT_EQ(statuses, std::vector<int>(kProcesses, 0));
  for (int i = 0; i < kItems; ++i) {
    EXPECT_EQ(RowsOf(Code(std::to_string(100 + i))), (Rows{{"", 10}, {"B", 5 * kProcesses}})) << i;
  }
}

}  // namespace
}  // namespace warehouse
