/*
 * Checks what one counter-sale line does to an item's stock, value, averages, sales totals and
 * last-sale fields. Each table row gives the item's state before, the line, and the state expected
 * after. The loop rebuilds the item for every row, passes the line to INVCORR, then reads the
 * record back through a second object.
 */
#include <gtest/gtest.h>

#include "items/core/items.h"
#include "warehouse/stock/invite.h"
#include "warehouse/stock/stock_test_support.h"

namespace warehouse {
namespace {

class InvcorrTest : public testsupport::StockTest {};

TEST_F(InvcorrTest, OneCounterSaleLineOnAnItem) {
  const rt::Date before = D(2024, 3, 1), sale = D(2024, 3, 5);
  const struct {
    const char* what;
    const char* kind;
    double giacenza, valore, qtaVend, totVend;
    rt::Date lastSale;
    // Negative for a return: -2 pieces worth -20 raise a stock of 0 to 2, value 20, average 10.
    double qty, stockValue, saleValue;
    rt::Date date;
    // expected
    double giacenzaX, valoreX, valorMX, qtaVendX, totVendX, vendMedX;
    // True only when the sale is dated after lastSale; the same day does not count.
    bool lastMoved;
  } cases[] = {
      {"a sale lowers the stock and adds to the sales", "I", 10, 100, 2, 30, before, 3, 27, 45, sale,  //
       7, 73, 73.0 / 7, 5, 75, 15, true},
      {"the last pieces empty the value", "I", 3, 40, 0, 0, before, 3, 27, 45, sale,  //
       0, 0, 0, 3, 45, 15, true},
      {"a return that brings the sales to 0 empties them", "I", 0, 0, 2, 30, before, -2, -20, -30, sale,  //
       2, 20, 10, 0, 0, 0, true},
      {"a service moves only the last sale", "P", 0, 0, 0, 0, before, 3, 27, 45, sale,  //
       0, 0, 0, 0, 0, 0, true},
      {"an earlier sale leaves the last sale", "I", 10, 100, 0, 0, sale, 1, 10, 15, before,  //
       9, 90, 10, 1, 15, 15, false},
      {"a sale on the day of the last one leaves it", "I", 10, 100, 0, 0, sale, 1, 10, 15, sale,  //
       9, 90, 10, 1, 15, 15, false},
  };
  for (const auto& c : cases) {
    // Leaves the item added next as record 1, which both GoTo(1) calls rely on.
    ClearYear();
    AddItem("A", c.kind, c.giacenza, c.valore);
    items::ITEMS it;
    ASSERT_TRUE(it.GoTo(1));
    // "FT 1" and 9 differ from the "Corrispettivi" and 15 of a moved last sale, so an untouched
    // field shows.
    ASSERT_TRUE(it.QTA_VEND(c.qtaVend) && it.TOT_VEND(c.totVend) && it.ULT_VEND(c.lastSale) &&
                it.NDOC_V("FT 1") && it.VEND_ULT(9) && it.Commit());
    ASSERT_TRUE(INVCORR(it, c.qty, c.stockValue, c.saleValue, c.date, 15));

    items::ITEMS back;
    ASSERT_TRUE(back.GoTo(1));
    EXPECT_DOUBLE_EQ(back.GIACENZA(), c.giacenzaX) << c.what;
    EXPECT_DOUBLE_EQ(back.VALORE(), c.valoreX) << c.what;
    // 73 / 7 has no finite decimal form, hence the tolerance.
    EXPECT_NEAR(back.VALOR_M(), c.valorMX, 1e-5) << c.what;
    EXPECT_DOUBLE_EQ(back.QTA_VEND(), c.qtaVendX) << c.what;
    EXPECT_DOUBLE_EQ(back.TOT_VEND(), c.totVendX) << c.what;
    EXPECT_NEAR(back.VEND_MED(), c.vendMedX, 1e-5) << c.what;
    EXPECT_EQ(rt::RTrim(back.NDOC_V()), c.lastMoved ? "Corrispettivi" : "FT 1") << c.what;
    EXPECT_EQ(back.ULT_VEND(), c.lastMoved ? c.date : c.lastSale) << c.what;
    EXPECT_DOUBLE_EQ(back.VEND_ULT(), c.lastMoved ? 15 : 9) << c.what;
  }
}

}  // namespace
}  // namespace warehouse
