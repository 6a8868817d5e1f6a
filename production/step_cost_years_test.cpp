// A processing step's cost, typed on its card, outlives the stock
// recomputations of the inventory check and of the new year's creation: the
// bill of materials and a new job order's plan count it in both years.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/globals.h"
#include "base/totlo.h"
#include "data/creaindici.h"
#include "data/creamydb.h"
#include "data/selanno.h"
#include "data/table_folders.h"
#include "data/updatedb.h"
#include "items/logic/item_card_logic.h"
#include "production/core/bom_test_support.h"
#include "production/itemdiba.h"
#include "shell/dirscan.h"
#include "shell/window/table_services.h"
#include "warehouse/stock/magaver.h"
#include "years/new_year.h"

namespace production {
namespace {

namespace fs = std::filesystem;

// The year 2024 with every table, in use: product 3001 made of one piece of
// material W (10,50) and two steps made on their cards with "Costo" 30.
class StepCostYearsTest : public testsupport::BomTest {
 protected:
  void SetUp() override {
    fs::create_directory(root_.file("2024"));
    ASSERT_EQ(data::CREAMYDB(Year("2024"), {}, true, {}), "");
    shell::Glob().settings.oraSt = 30;
    shell::Glob().yearList = {"2024"};
    shell::ResetTotloState();
    In("2024");
    ASSERT_TRUE(data::CREAINDICI().countersRebuilt);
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
  void TearDown() override {
    shell::SetYearUpgrade({});
    data::SetNewYearFill({});
    shell::ResetTotloState();
    BomTest::TearDown();
  }

  std::string Year(const std::string& year) const { return root_.file(year) + "/"; }
  // The data folder holds the years and the program's own tables.
  void In(const std::string& year) {
    shell::Globals& g = shell::Glob();
    g.dataFolder = root_.path();
    g.programFolder = root_.path();
    g.workingYear = year;
    g.yearFolder = Year(year);
    data::SetTableFolders({root_.path(), root_.path(), Year(year)});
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
  shell::SetYearUpgrade([] { data::UPDATEDB(2); });
  data::SetNewYearFill([](const std::string& year, const std::function<void(const std::string&)>& say) {
    return years::FillNewYear(year, say).stockRecomputed;
  });
  data::SELANNO choice(data::ShellYearHooks({}), false, 2025);
  ASSERT_TRUE(choice.NewYearEnabled());
  EXPECT_EQ(choice.CONFERMA("", true), data::SELANNO::Outcome::kClosed);
  ASSERT_EQ(shell::Glob().workingYear, "2025");
  In("2025");
  EXPECT_EQ(StepCosts("2024"), (std::vector<double>{30, 30}));
  EXPECT_EQ(StepCosts("2025"), (std::vector<double>{30, 30}));
  ExpectTheBillCountsTheSteps("25         1");
  EXPECT_TRUE(sink_.Entries().empty()) << sink_.Entries().front().text;
}

}  // namespace
}  // namespace production
