/*
 * Exercises the two cost reports end to end, from items written to the table to the text read back
 * from the report that was opened. Each case first stores its items, then prints with preview on,
 * which records the report in the fixture's opened_ list, and searches the text for what must and
 * must not appear. The sign function is checked directly, and the dialog by its caption and
 * buttons.
 */
#include "warehouse/stock/costesotto_logic.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>
#include <filesystem>

#include "warehouse/stock/costesotto.h"
#include "warehouse/stock/report_test_support.h"

namespace warehouse {
namespace {

class CosteSottoTest : public testsupport::ReportTest {
 protected:
  void Item(const std::string& code, const std::string& kind, double stock, double minimum, double average,
            double last, const std::string& supplier) {
    AddItem(code, kind, stock);
    items::ITEMS it;
    // The base class's lookup needs its qualifier, since this method hides the name. A failed
    // assertion here leaves only this helper, and the test goes on.
    ASSERT_TRUE(StockTest::Item(it, code));
    it.GIACENZA_M(minimum);
    it.COSTO_MED(average);
    it.COSTO_ULT(last);
    // Purchases follow the average: 5 gives a quantity of 10, while an average of 0 stands for an
    // item never bought.
    it.QTA_ACQ(average > 0 ? 10 : 0);
    it.FORN_PRE(supplier);
    ASSERT_TRUE(it.Commit());
    it.Unlock();
  }
  std::string Print(CostMode mode, ItemSort sort = ItemSort::kSupplier) {
    // Emptied first, so that the count of one below covers this print alone.
    opened_.clear();
    EXPECT_TRUE(PrintCostReport(env_, mode, sort, true));
    EXPECT_EQ(opened_.size(), 1u);
    // The expectation above does not stop the test, so an empty list must not reach front().
    return opened_.empty() ? "" : Text(opened_.front());
  }
};

TEST_F(CosteSottoTest, TheMarkComparesTheLastCostWithTheAverage) {
  EXPECT_EQ(PIUMENO(5, 5), "");
  EXPECT_EQ(PIUMENO(0, 5), "+");
  EXPECT_EQ(PIUMENO(5, 0), "-");
}

TEST_F(CosteSottoTest, UnderStockListsItemsAtOrBelowAPositiveMinimum) {
  Item("U1", "I", 2, 10, 0, 0, "ROSSI");     // 8 missing
  Item("U2", "I", 10, 10, 0, 0, "ROSSI");    // at the minimum: 0 missing
  Item("U3", "I", -3, 10, 0, 0, "VERDI");    // 13 missing
  Item("U4", "I", 11, 10, 0, 0, "VERDI");    // above: not listed
  Item("U5", "I", -5, 0, 0, 0, "VERDI");     // no minimum: never listed
  Item("U6", "B", 0, 10, 0, 0, "VERDI");     // not a stock item
  Item("U7", "I", 20, 10, 0, 0, "BIANCHI");  // its supplier gets no heading
  const std::string text = Print(CostMode::kUnderStock);
  EXPECT_NE(text.find("Articoli Sottoscorta"), std::string::npos);
  for (const char* listed : {"U1", "U2", "U3"}) EXPECT_NE(text.find(listed), std::string::npos) << listed;
  for (const char* left : {"U4", "U5", "U6", "U7", "BIANCHI"}) EXPECT_EQ(text.find(left), std::string::npos) << left;
  // Stock below zero adds to the shortage: 10 - (-3) = 13, a figure that none of the items is
  // given as input.
  EXPECT_NE(text.find("13"), std::string::npos);
}

TEST_F(CosteSottoTest, CostsListEveryStockItemWithItsMark) {
  Item("C1", "I", 0, 0, 5, 6, "ROSSI");
  Item("C2", "I", 0, 0, 5, 4, "ROSSI");
  Item("C3", "P", 0, 0, 5, 4, "ROSSI");
  const std::string text = Print(CostMode::kCosts, ItemSort::kCategory);
  EXPECT_NE(text.find("Valutazione Costi per Articolo"), std::string::npos);
  EXPECT_NE(text.find("Medio"), std::string::npos);
  // Only C1 has a cost of 6, so this finds its last cost, printed with a decimal comma and five
  // decimals.
  EXPECT_NE(text.find("6,00000"), std::string::npos);
  EXPECT_EQ(text.find("C3"), std::string::npos);
}

TEST_F(CosteSottoTest, TheDialogTakesItsCaptionFromItsMode) {
  COSTESOTTO costs(nullptr, CostMode::kCosts, env_);
  EXPECT_EQ(costs.windowTitle().toStdString(), "Stampa Variazione Costi");
  EXPECT_FALSE(costs.Button("AIUTO")->isEnabled());
  EXPECT_TRUE(costs.BySupplier()->isChecked());
  COSTESOTTO under(nullptr, CostMode::kUnderStock, env_);
  EXPECT_EQ(under.windowTitle().toStdString(), "Stampa articoli sottoscorta");
  // U1 qualifies for the list (2 against a minimum of 10), so the refusal below cannot come from
  // having nothing to print.
  Item("U1", "I", 2, 10, 0, 0, "ROSSI");
  env_.logo = root_.file("prog/none.jdz");
  EXPECT_FALSE(PrintCostReport(env_, CostMode::kUnderStock, ItemSort::kSupplier, true));
  EXPECT_TRUE(opened_.empty());
}

}  // namespace
}  // namespace warehouse
