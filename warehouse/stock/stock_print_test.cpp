/*
 * Runs PrintStock against real tables in a test folder and checks the text of the PDF it leaves,
 * the list of opened files and, by site, the rows left in S_GIACS. Each case sets up its items
 * first, then prints through the fixture's helper, which also asserts that the report was opened
 * exactly once. The last case drives the GIACENZA window instead and looks at the request it
 * builds.
 */
#include "warehouse/stock/stock_print.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QRadioButton>
#include <filesystem>

#include "warehouse/stock/giacenza.h"
#include "warehouse/stock/report_test_support.h"
#include "warehouse/stock/s_giacs.h"

namespace warehouse {
namespace {

class StockPrintTest : public testsupport::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    data::testsupport::MakeTables(folders_, {"S_GIACS"});
  }
  // AddItem wants the total value, so the average is multiplied by the stock: 2.6 at 10 is stored
  // as 26. The record is then read again to add the supplier and category, which AddItem doesn't
  // take. The base class's Item is called by its qualified name because this method hides it.
  void Item(const std::string& code, const std::string& kind, double stock, double average,
            const std::string& supplier, const std::string& category) {
    AddItem(code, kind, stock, stock * average);
    items::ITEMS it;
    ASSERT_TRUE(StockTest::Item(it, code));
    it.FORN_PRE(supplier);
    it.COD_M(category);
    ASSERT_TRUE(it.Commit());
    it.Unlock();
  }
  // The lists are cleared first so that a second print in the same test is judged by its own
  // deliveries and not by those of the one before.
  std::string Print(const StockRequest& r) {
    printed_.clear();
    opened_.clear();
    EXPECT_TRUE(PrintStock(env_, r, true));
    EXPECT_EQ(opened_, std::vector<std::string>{File()});
    return Text(File());
  }
  std::string File() const { return env_.programFolder + "PrGiac.pdf"; }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

// Covers what the scope lets in: negative stock is printed, zero stock and items of kind P are
// not. B1 has site rows, so its site lines must show up in a report that isn't ordered by site.
TEST_F(StockPrintTest, BySupplierGroupsTheStockItems) {
  Item("A1", "I", 2.6, 10, "ROSSI", "VITI");
  Item("A2", "I", -4, 5, "ROSSI", "DADI");
  Item("B1", "I", 3, 1, "VERDI", "VITI");
  Item("Z0", "I", 0, 1, "VERDI", "VITI");  // no stock: left out
  Item("S1", "P", 9, 1, "VERDI", "VITI");  // not a stock item
  SetSiteRows("B1", {{"", 1}, {"SEDE A", 2}});
  StockRequest r;
  const std::string all = Print(r);
  EXPECT_NE(all.find("Giacenza Magazzino"), std::string::npos);
  EXPECT_NE(all.find("Data :"), std::string::npos);
  EXPECT_NE(all.find("20/03/24"), std::string::npos);
  EXPECT_NE(all.find("Totale ROSSI"), std::string::npos);
  EXPECT_NE(all.find("TOTALE GIACENZA"), std::string::npos);
  EXPECT_EQ(all.find("Z0"), std::string::npos);
  EXPECT_EQ(all.find("S1"), std::string::npos);
  EXPECT_NE(all.find("SEDE A"), std::string::npos);  // the item's site lines
  EXPECT_NE(all.find("-4"), std::string::npos);
  // One supplier chosen by the beginning of its name: no grand total.
  r.supplier = "RO";
  const std::string one = Print(r);
  EXPECT_EQ(one.find("B1"), std::string::npos);
  EXPECT_EQ(one.find("TOTALE GIACENZA"), std::string::npos);
  EXPECT_NE(one.find("Totale ROSSI"), std::string::npos);
}

TEST_F(StockPrintTest, BySiteSplitsTheStockAndKeepsTheUntrackedAtTheMainSite) {
  Item("A1", "I", 5, 2, "ROSSI", "VITI");  // untracked: 5 at the main site
  Item("A2", "B", 6, 1, "ROSSI", "VITI");
  SetSiteRows("A2", {{"", 1}, {"SEDE A", 5}});
  Item("A3", "I", -1, 1, "ROSSI", "VITI");
  SetSiteRows("A3", {{"SEDE A", 3}, {"", -4}});  // total below 0: left out
  StockRequest r;
  r.order = StockOrder::kSite;
  const std::string all = Print(r);
  EXPECT_NE(all.find("Totale SEDE A"), std::string::npos);
  EXPECT_EQ(all.find("A3"), std::string::npos);
  EXPECT_NE(all.find("TOTALE GIACENZA"), std::string::npos);
  {
    // The work table outlives the print and can be opened shared here, because PrintStock has
    // released its own exclusive hold on returning. The main site gets 5 from the untracked A1 and
    // 1 from A2, together 6; SEDE A gets the other 5 of A2.
    S_GIACS rows(env_.programFolder, true, true);
    double main = 0, siteA = 0;
    for (rows.GoTop(); !rows.Eof(); rows.Skip()) (rt::RTrim(rows.SEDE()).empty() ? main : siteA) += rows.GIACENZA();
    EXPECT_EQ(main, 6);
    EXPECT_EQ(siteA, 5);
  }
  // With a site chosen, the untracked remainder isn't printed, so A1 disappears while A2 stays
  // through its SEDE A row.
  r.site = "SEDE A";
  const std::string one = Print(r);
  EXPECT_EQ(one.find("A1"), std::string::npos);
  EXPECT_NE(one.find("A2"), std::string::npos);
}

// The first print leaves a good PDF behind. The second, given a logo path with no file, must fail,
// open nothing and also leave no older report in place that could pass for the new one.
TEST_F(StockPrintTest, AFailedDrawingIsNeverDelivered) {
  Item("A1", "I", 5, 2, "ROSSI", "VITI");
  StockRequest r;
  Print(r);
  opened_.clear();
  env_.logo = root_.file("prog/none.jdz");
  EXPECT_FALSE(PrintStock(env_, r, true));
  EXPECT_TRUE(opened_.empty());
  EXPECT_FALSE(std::filesystem::exists(File()));
}

// Switching to the category order must empty and disable the supplier box, so that a name typed
// earlier can't narrow the report. Entry 0 of the categories is the one that sets allCategories.
TEST_F(StockPrintTest, TheWindowKeepsOnlyTheFilterOfItsOrder) {
  GIACENZA w(nullptr, env_);
  w.Suppliers()->setEditText("ROSSI");
  w.ByCategory()->setChecked(true);
  EXPECT_TRUE(w.Suppliers()->currentText().isEmpty());
  EXPECT_FALSE(w.Suppliers()->isEnabled());
  EXPECT_TRUE(w.Categories()->isEnabled());
  w.Categories()->setCurrentIndex(0);
  const StockRequest r = w.Request();
  EXPECT_EQ(r.order, StockOrder::kCategory);
  EXPECT_TRUE(r.allCategories);
}

}  // namespace
}  // namespace warehouse
