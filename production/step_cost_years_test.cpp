// A processing step's cost, typed on its card, outlives the stock
// recomputations of the inventory check and of the new year's creation: the
// bill of materials and a new job order's plan count it in both years.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <string>
#include <vector>

#include "items/logic/item_card_logic.h"
#include "production/itemdiba.h"
#include "production/test_years.h"
#include "warehouse/stock/magaver.h"

namespace production {
namespace {

// The year 2024 with every table, in use: product 3001 made of one piece of
// material W (10,50) and two steps made on their cards with "Costo" 30.
class StepCostYearsTest : public testsupport::YearsTest {
 protected:
  void SetUp() override {
    shell::Glob().settings.oraSt = 30;
    MakeWorkingYear("2024");
    Item("3001", "B");
    Item("W", "I", 0, 10.5, 10.5);
    plant::DIST_V nodes;
    ASSERT_TRUE(Add(nodes, "3001", 0, "W").changed);
    for (const char* name : {"TAGLIO LASER", "PIEGATURA"}) {
      items::ItemCardLogic card(items::kKindService, 0, 0, "");
      card.StartNew();
      items::ItemCardValues v = card.Values();
      v.descriz = name;
      v.valorM = 30;
      ASSERT_EQ(card.SALVA(v), items::CardSave::kWritten) << name;
      steps_.push_back(card.StoredCode());
      ASSERT_TRUE(Add(nodes, "3001", 0, card.StoredCode()).changed) << name;
    }
    ASSERT_TRUE(sink_.Entries().empty()) << sink_.Entries().front().text;
  }
  // The steps' VALOR_M as the year's item table holds it on disk.
  std::vector<double> StepCosts(const std::string& year) {
    items::ITEMS it(Year(year), true, true);
    it.SetOrder("CODICE");
    std::vector<double> out;
    for (const std::string& code : steps_) out.push_back(it.Seek(db::Value(rt::PadR(code, 20))) ? it.VALOR_M() : -1);
    return out;
  }

  // In the working year: the totals of the bill's window, and the plan of a
  // new job order `job` for 5 pieces of the product.
  void ExpectTheBillCountsTheSteps(const std::string& job) {
    ITEMDIBA window("3001", "STAFFA", {});
    TABCOMP_LISTA* list = window.ListPage();
    list->FILTRA();
    EXPECT_NEAR(list->TotalAverage(), 70.5, 1e-9);
    EXPECT_NEAR(list->TotalLast(), 70.5, 1e-9);
    EXPECT_EQ(list->Partial().toStdString(), "");
    EXPECT_NEAR(PlannedForFive(job, "STAFFA", "3001"), 352.5, 1e-9);
  }

  std::vector<std::string> steps_;
};

TEST_F(StepCostYearsTest, TheStepsCostOnItsCardOutlivesTheInventoryCheckAndTheNewYear) {
  // The inventory check, opened as the menu opens it, recomputes the stock.
  {
    QMdiArea area;
    warehouse::OpenMagaverWindow(&area);
    auto* check = area.findChild<warehouse::MAGAVER*>();
    ASSERT_NE(check, nullptr);
    sink_.AnswerNext(true);  // the count, empty, discarded
    check->ABBANDONA();
  }
  sink_.Clear();
  EXPECT_EQ(StepCosts("2024"), (std::vector<double>{30, 30}));
  ExpectTheBillCountsTheSteps("24         1");

  // The new year made by the year choice, which recomputes 2024's stock
  // before copying its items.
  MakeNextYearByTheYearChoice(2025);
  EXPECT_EQ(StepCosts("2024"), (std::vector<double>{30, 30}));
  EXPECT_EQ(StepCosts("2025"), (std::vector<double>{30, 30}));
  ExpectTheBillCountsTheSteps("25         1");
  EXPECT_TRUE(sink_.Entries().empty()) << sink_.Entries().front().text;
}

}  // namespace
}  // namespace production
