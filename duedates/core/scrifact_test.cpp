/*
 * Checks both kinds of reference against real tables: how numbers grow, what a held lock does, and
 * that a search leaves its caller's position alone. The helpers append records through their own
 * handles, and results are read back through fresh ones, so the tests see what was stored and not
 * what a handle remembers.
 */
#include "duedates/core/scrifact.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "duedates/core/duedates_test_support.h"
#include "duedates/core/toact.h"
#include "platform/db/file_lock.h"

namespace duedates {
namespace {

using testsupport::D;

class ScrifactTest : public testsupport::DueDatesTest {
 protected:
  uint32_t AddRef(const std::string& rifact) {
    return AddDue([&](TODO& t) { return t.OK(kOpen) && t.DATA(D(2024, 5, 1)) && t.RIFACT(rifact); });
  }
  // Returns void because ASSERT_EQ leaves the function with a bare return.
  void AddItem(const std::string& rifact) {
    TOACT a;
    ASSERT_EQ(data::AppendRecord(a, [&](db::DbServer&) { return a.RIFACT(rifact); }), data::WriteResult::kWritten);
  }
  // Draws a reference for a fresh due date and returns it with what the
  // record holds afterwards.
  std::pair<std::optional<std::string>, std::string> Draw() {
    const uint32_t recno = AddRef("");
    TODO t;
    t.GoTo(recno);
    // The draw expects its caller to hold the record's lock.
    EXPECT_TRUE(t.RLock());
    const auto ref = DrawDueDateReference(t, "2024");
    TODO check({}, true, true);
    check.GoTo(recno);
    return {ref, check.RIFACT()};
  }
};

TEST_F(ScrifactTest, DueDateReferencesCountUpFromTheYearsHighest) {
  struct Case {
    std::vector<std::string> todo, toact;
    std::string expected;
  };
  // Each expected number is one above the highest under "24" in either table: due date 3 and
  // orphan item 7 give 8.
  const Case cases[] = {
      {{}, {}, "24         1"},
      {{"24         9"}, {}, "24        10"},
      // References carried in from another year do not count.
      {{"23        99"}, {}, "24         1"},
      // Item rows left without their due date are never inherited.
      {{"24         3"}, {"24         7    1"}, "24         8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    {
      TODO t;
      t.SetOrder(0);
      // Going back to the top after each delete empties the table without skipping from a deleted
      // record.
      for (t.GoTop(); !t.Eof(); t.GoTop()) t.Delete();
      TOACT a;
      a.SetOrder(0);
      for (a.GoTop(); !a.Eof(); a.GoTop()) a.Delete();
    }
    for (const auto& r : c.todo) AddRef(r);
    for (const auto& r : c.toact) AddItem(r);
    const auto [ref, stored] = Draw();
    ASSERT_TRUE(ref.has_value());
    EXPECT_EQ(*ref, c.expected);
    EXPECT_EQ(stored, c.expected);
  }
}

// Twelve draws cross from 9 to 10. Without blank padding "9" would sort after "10", stay the
// highest, and 10 would be drawn twice.
TEST_F(ScrifactTest, SuccessiveDrawsNeverRepeat) {
  std::set<std::string> seen;
  for (int i = 0; i < 12; ++i) {
    const auto [ref, stored] = Draw();
    ASSERT_TRUE(ref.has_value());
    EXPECT_TRUE(seen.insert(*ref).second) << *ref;
  }
  EXPECT_TRUE(seen.count("24        12"));
}

TEST_F(ScrifactTest, AReferenceLockHeldElsewhereDrawsNothing) {
  const uint32_t recno = AddRef("");
  TODO t;
  t.GoTo(recno);
  // A second descriptor on the same file plays the other workstation.
  const int fd = ::open(t.Path().c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(db::TryRecordLock(fd, 0xFFFFFFF0u).ok());
  EXPECT_FALSE(DrawDueDateReference(t, "2024").has_value());
  // By the fixture's clock the draw keeps trying for at least four seconds before it gives up.
  EXPECT_GE(clock_.ElapsedMs(), 4000);
  ::close(fd);
  TODO check({}, true, true);
  check.GoTo(recno);
  EXPECT_EQ(rt::AllTrim(check.RIFACT()), "");
  // Once released, the draw works.
  t.GoTo(recno);
  EXPECT_EQ(DrawDueDateReference(t, "2024"), "24         1");
}

// Rows 1 and 9 lead to 10, so gaps are not filled. Due date 11 keeps its own count, from 42 to 43,
// and one without rows starts at 1.
TEST_F(ScrifactTest, ItemRowNumbersFollowTheirOwnDueDateOnly) {
  const std::string a = "24         1";
  const std::string b = "24        11";
  TOACT rows;
  EXPECT_EQ(NextItemReference(rows, a), a + "    1");
  AddItem(a + "    1");
  AddItem(a + "    9");
  AddItem(b + "   42");
  TOACT again;
  EXPECT_EQ(NextItemReference(again, a), a + "   10");
  EXPECT_EQ(NextItemReference(again, b), b + "   43");
  EXPECT_EQ(NextItemReference(again, "24         2"), "24         2    1");
}

TEST_F(ScrifactTest, TheCallersPositionIsKept) {
  const std::string a = "24         1";
  AddItem(a + "    1");
  AddItem(a + "    2");
  TOACT rows;
  rows.SetOrder("rifact");
  // Starting on the first row matters: the search ends on the last one, so a position not restored
  // would show.
  rows.GoTop();
  const uint32_t recno = rows.RecNo();
  NextItemReference(rows, a);
  EXPECT_EQ(rows.RecNo(), recno);
  EXPECT_EQ(rows.IndexOrd(), rows.OrderNumber("rifact"));
}

}  // namespace
}  // namespace duedates
