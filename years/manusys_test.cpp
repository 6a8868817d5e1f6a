/*
 * Checks the maintenance choices without a window: how one option depends on another, when AVVIA
 * reports that a run should start, and in what order RunMaintenance calls the chosen tasks. The
 * tasks are lambdas that only record their names, so RunMaintenance touches no data here. The
 * fixture asks for GUSES because AVVIA packs that table.
 */
#include "years/manusys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/data_test_support.h"
#include "data/datatable.h"

namespace years {
namespace {

class ManusysTest : public data::testsupport::YearTest {
 protected:
  void SetUp() override { MakeYear({"GUSES"}); }
  // LastRec still counts a deleted record until the table is packed, so the count tells a pack
  // from a mere deletion.
  uint32_t Sessions() {
    data::DataTable t(*data::FindTable("GUSES"));
    return t.LastRec();
  }
};

TEST_F(ManusysTest, ThePreviousYearOptionFollowsTheStockCheck) {
  MANUSYS dialog;
  EXPECT_TRUE(dialog.Boxes().indici && dialog.Boxes().delexp && dialog.Boxes().giacenze && dialog.Boxes().totCliFo);
  EXPECT_FALSE(dialog.Boxes().giaIni);
  EXPECT_TRUE(dialog.GiaIniEnabled());
  dialog.SetGiaIni(true);
  dialog.SetGiacenze(false);
  EXPECT_FALSE(dialog.Boxes().giaIni);
  EXPECT_FALSE(dialog.GiaIniEnabled());
  dialog.SetGiaIni(true);  // disabled: no tick
  EXPECT_FALSE(dialog.Boxes().giaIni);
  dialog.SetGiacenze(true);
  EXPECT_TRUE(dialog.GiaIniEnabled());
  EXPECT_FALSE(dialog.Boxes().giaIni);
}

// The export folder alone starts nothing, but the sessions are packed on
// every press.
TEST_F(ManusysTest, TheExportFolderAloneDoesNotStartARun) {
  {
    // The inner block closes this handle before AVVIA packs the table.
    data::DataTable t(*data::FindTable("GUSES"));
    ASSERT_TRUE(t.Append() && t.Commit() && t.Delete() && t.Commit());
    t.Unlock();
  }
  ASSERT_EQ(Sessions(), 1u);
  MANUSYS dialog;
  dialog.SetIndici(false);
  dialog.SetGiacenze(false);
  dialog.SetTotCliFo(false);
  EXPECT_FALSE(dialog.AVVIA());
  EXPECT_EQ(Sessions(), 0u);
  dialog.SetTotCliFo(true);
  EXPECT_TRUE(dialog.AVVIA());
  EXPECT_TRUE(dialog.Choice().totCliFo && dialog.Choice().delexp);
}

TEST(RunMaintenanceTest, RunsTheChosenTasksInTheirOrder) {
  std::vector<std::string> ran;
  MaintenanceTasks tasks;
  tasks.indici = [&] { ran.push_back("indici"); };
  tasks.delexp = [&] { ran.push_back("delexp"); };
  tasks.giacini = [&] { ran.push_back("giacini"); };
  tasks.inventario = [&] { ran.push_back("inventario"); };
  tasks.verifatt = [&] { ran.push_back("verifatt"); };
  RunMaintenance({true, true, true, true, true}, tasks);
  EXPECT_EQ(ran, (std::vector<std::string>{"indici", "delexp", "giacini", "inventario", "verifatt"}));
  ran.clear();
  // The third and fourth flags alone bring inventario and verifatt; giacini, which runs before
  // inventario in the full list, stays out even though inventario is chosen.
  RunMaintenance({false, false, true, true, false}, tasks);
  EXPECT_EQ(ran, (std::vector<std::string>{"inventario", "verifatt"}));
}

}  // namespace
}  // namespace years
