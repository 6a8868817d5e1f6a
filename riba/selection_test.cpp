#include "riba/selection.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "riba/riba_test_support.h"
#include "riba/todo_fields.h"

namespace riba {
namespace {

using testsupport::Due;

class SelectionTest : public testsupport::RibaTest {
 protected:
  rt::Date D(int m, int d) { return rt::Date::FromYmd(2024, m, d); }

  struct Row {
    std::string soggetto;
    std::string ok;
  };
  std::vector<Row> Fill(const SelectionParams& p, double* preTicked = nullptr) {
    EXPECT_TRUE(EmptyWorkTable());
    auto todo = OpenTodo();
    S_RIBA work;
    const double ticked = FillWorkTable(*todo, work, p);
    if (preTicked) *preTicked = ticked;
    std::vector<Row> rows;
    for (work.GoTop(); !work.Eof(); work.Skip()) rows.push_back({rt::RTrim(work.SOGGETTO()), work.OK()});
    return rows;
  }
};

TEST_F(SelectionTest, PresentationListsOpenReceivablesOfThePeriodAndTicksTheNeverPresented) {
  AddDue({.data = D(3, 1), .soggetto = "first day", .importo = 10});
  AddDue({.data = D(3, 31), .soggetto = "last day", .importo = 20.5});
  AddDue({.data = D(3, 10), .soggetto = "recalled", .rbok = "Z"});
  AddDue({.data = D(3, 10), .soggetto = "returned", .rbok = "R"});
  AddDue({.data = D(3, 11), .soggetto = "presented", .rbok = "G", .nflup = "2400001"});
  AddDue({.data = D(2, 29), .soggetto = "before"});
  AddDue({.data = D(4, 1), .soggetto = "after"});
  AddDue({.data = D(3, 12), .soggetto = "other category", .cat = "Bonifico"});
  AddDue({.data = D(3, 12), .soggetto = "other case", .cat = "RI.BA."});
  AddDue({.data = D(3, 12), .soggetto = "settled", .ok = "X"});
  AddDue({.data = D(3, 12), .soggetto = "payable", .paga = true});
  double ticked = 0;
  const auto rows = Fill({D(3, 1), D(3, 31), false, "P", ""}, &ticked);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].soggetto, "first day");
  EXPECT_EQ(rows[0].ok, "X");
  EXPECT_EQ(rows[1].soggetto, "recalled");
  EXPECT_EQ(rows[1].ok, " ");
  EXPECT_EQ(rows[2].soggetto, "returned");
  EXPECT_EQ(rows[3].soggetto, "last day");
  EXPECT_EQ(rows[3].ok, "X");
  EXPECT_DOUBLE_EQ(ticked, 30.5);

  // The payable side takes the payables, none ticked.
  const auto payables = Fill({D(3, 1), D(3, 31), true, "N", ""}, &ticked);
  ASSERT_EQ(payables.size(), 1u);
  EXPECT_EQ(payables[0].soggetto, "payable");
  EXPECT_EQ(payables[0].ok, " ");
  EXPECT_EQ(ticked, 0);
}

TEST_F(SelectionTest, RecallAndOutcomeTakeTheirOwnDueDates) {
  AddDue({.data = D(5, 2), .soggetto = "presented", .rbok = "G", .nflup = "2400001"});
  AddDue({.data = D(5, 3), .soggetto = "presented and recalled", .rbok = "Z", .nflup = "2400001", .nflur = "2400002"});
  AddDue({.data = D(5, 4), .soggetto = "with outcome", .rbok = "R", .nflup = "2400001", .nflue = "2400003"});
  AddDue({.data = D(5, 5), .soggetto = "never presented"});
  // Unpaid in outcome 2400003, presented again in 2400004: its outcome is
  // older than the presentation standing.
  AddDue({.data = D(5, 6), .soggetto = "presented again", .rbok = "G", .nflup = "2400004", .nflue = "2400003"});
  const auto recall = Fill({D(5, 1), D(5, 31), false, "R", ""});
  ASSERT_EQ(recall.size(), 3u);
  EXPECT_EQ(recall[0].soggetto, "presented");
  EXPECT_EQ(recall[1].soggetto, "presented and recalled");
  EXPECT_EQ(recall[2].soggetto, "presented again");
  EXPECT_EQ(recall[0].ok, " ");
  const auto outcome = Fill({D(5, 1), D(5, 31), false, "E", ""});
  ASSERT_EQ(outcome.size(), 2u);
  EXPECT_EQ(outcome[0].soggetto, "presented");
  EXPECT_EQ(outcome[1].soggetto, "presented again");
}

TEST_F(SelectionTest, StoredFlowListsEveryDueDateWithItsNumberAndLeavesTheTableAsItWas) {
  AddDue({.data = D(1, 5), .soggetto = "settled since", .ok = "X", .rbok = "G", .nflup = "2400007"});
  AddDue({.data = D(9, 5), .soggetto = "outside period", .rbok = "G", .nflup = "2400007"});
  AddDue({.data = D(9, 6), .soggetto = "other flow", .rbok = "G", .nflup = "2400008"});
  AddDue({.data = D(9, 6), .soggetto = "long number", .ndoc = "  ABCDEFGHIJKL"});
  auto todo = OpenTodo();
  todo->SetOrder("DATA");
  todo->GoTo(2);
  ASSERT_TRUE(EmptyWorkTable());
  {
    S_RIBA work;
    EXPECT_EQ(FillWorkTable(*todo, work, {D(3, 1), D(3, 31), false, "P", "2400007"}), 0);
    EXPECT_EQ(todo->IndexOrd(), todo->OrderNumber("DATA"));
    EXPECT_EQ(todo->RecNo(), 2u);
    EXPECT_TRUE(todo->Filter().empty());
    std::vector<std::string> names;
    for (work.GoTop(); !work.Eof(); work.Skip()) names.push_back(rt::RTrim(work.SOGGETTO()));
    EXPECT_EQ(names, (std::vector<std::string>{"settled since", "outside period"}));
  }

  ASSERT_TRUE(EmptyWorkTable());
  S_RIBA again;
  FillWorkTable(*todo, again, {D(9, 1), D(9, 30), false, "P", ""});
  again.GoBottom();
  EXPECT_EQ(again.NDOC(), "ABCDEFGHI");
  EXPECT_EQ(DESF(again), "ABCDEFGHI del 10/01/24");
}

TEST_F(SelectionTest, TicksStoreXForAnyCharacterAndTheTotalFollows) {
  AddDue({.data = D(6, 1), .importo = 10.10, .rbok = "Z"});
  AddDue({.data = D(6, 2), .importo = 20.20, .rbok = "Z"});
  ASSERT_TRUE(EmptyWorkTable());
  auto todo = OpenTodo();
  auto owned = std::make_unique<S_RIBA>();
  S_RIBA& work = *owned;
  FillWorkTable(*todo, work, {D(6, 1), D(6, 30), false, "P", ""});
  EXPECT_FALSE(Ritot(work).any);
  work.GoTop();
  ASSERT_TRUE(SetTick(work, "x"));
  EXPECT_EQ(work.OK(), "X");
  work.Skip();
  ASSERT_TRUE(SetTick(work, "?"));
  const uint32_t at = work.RecNo();
  TickCount c = Ritot(work);
  EXPECT_TRUE(c.any);
  EXPECT_DOUBLE_EQ(c.total, 30.30);
  EXPECT_EQ(work.RecNo(), at);
  ASSERT_TRUE(SetTick(work, " "));
  EXPECT_DOUBLE_EQ(Ritot(work).total, 10.10);
  owned.reset();
  EXPECT_TRUE(EmptyWorkTable());
  S_RIBA emptied;
  emptied.GoTop();
  EXPECT_TRUE(emptied.Eof());
}

TEST(SelectionCaptionTest, CaptionWordsByMode) {
  EXPECT_EQ(CaptionWord("P", false), "Emissione");
  EXPECT_EQ(CaptionWord("R", false), "Richiamo");
  EXPECT_EQ(CaptionWord("E", false), "Esito");
  EXPECT_EQ(CaptionWord("N", true), "Pagamento");
}

}  // namespace
}  // namespace riba
