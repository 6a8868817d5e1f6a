/*
 * Checks which per-site rows a code selects and in what order, and how the total's text follows
 * the decimals setting.
 */
#include "items/logic/item_sites.h"

#include "items/core/items_test_support.h"

namespace items {
namespace {

class ItemSitesTest : public testsupport::ItemsTest {
 protected:
  void AddRow(const std::string& code, const char* site, double qta) {
    auto t = data::OpenTable("QTASEDE");
    ASSERT_TRUE(t->Append());
    t->PutText("CODICE", code);
    t->PutText("SEDE", site);
    t->PutNum("QTA", qta);
    ASSERT_TRUE(t->Commit());
    t->Unlock();
  }
};

// SEDE B is stored before SEDE A, with a row of another item between them, so sorting by site or a
// loose range would show. Item 3 has no rows and gives false.
TEST_F(ItemSitesTest, RowsOfTheItemInStoredOrder) {
  AddRow(Code("2"), "SEDE B", 4);
  AddRow(Code("1"), "SEDE Z", 1);
  AddRow(Code("2"), "SEDE A", 5);
  auto t = data::OpenTable("QTASEDE", {}, true, true);
  ASSERT_TRUE(ScopeItemSites(*t, Code("2")));
  std::vector<std::string> sites;
  for (; !t->Eof(); t->Skip()) sites.push_back(rt::RTrim(t->Text("SEDE")));
  EXPECT_EQ(sites, (std::vector<std::string>{"SEDE B", "SEDE A"}));
  EXPECT_FALSE(ScopeItemSites(*t, Code("3")));
}

TEST_F(ItemSitesTest, TotalFollowsTheQuantityDecimals) {
  shell::Glob().settings.quantityDecimals = 2;
  // 12.5 becomes "12.50" and then takes the comma; with no decimals there is no point to replace.
  EXPECT_EQ(SitesTotalText(12.5), "12,50");
  shell::Glob().settings.quantityDecimals = 0;
  EXPECT_EQ(SitesTotalText(12), "12");
}

}  // namespace
}  // namespace items
