/*
 * Runs AUTO_ITEM against a test item table and checks both results: the row the receiver gets and
 * the record stored. A second table object reads the record back, so the checks do not rest on the
 * one that wrote it.
 */
#include "items/logic/auto_item.h"

#include <vector>

#include "items/core/items_test_support.h"
#include "tables/core/iva.h"

namespace items {
namespace {

// Notes what it is handed and accepts it, so AUTO_ITEM returns true once the record is written.
struct Receiver : ItemReceiver {
  bool SALVARIGA(ITEMS& item, const RowRequest& row) override {
    codes.push_back(item.CODICE());
    quantities.push_back(row.quantity);
    prices.push_back(row.unitPrice);
    return true;
  }
  std::vector<std::string> codes;
  std::vector<double> quantities, prices;
};

class AutoItemTest : public testsupport::ItemsTest {};

TEST_F(AutoItemTest, StoresTheItemThenHandsTheRow) {
  {
    // The block ends this table object before AUTO_ITEM looks up the rate.
    tables::IVA iva;
    ASSERT_TRUE(iva.Append());
    iva.COD_IVA("22");
    iva.ALIQUOTA(22);
    iva.Commit();
    iva.Unlock();
  }
  shell::Glob().settings.um = "PZ";
  shell::Glob().settings.iva = "22";
  ITEMS table;
  Receiver receiver;
  ASSERT_TRUE(AUTO_ITEM(receiver, table, Code("123"), 4));
  ASSERT_EQ(receiver.codes.size(), 1u);
  EXPECT_EQ(receiver.codes[0].substr(0, 12), Code("123"));
  EXPECT_EQ(receiver.quantities[0], 4);
  EXPECT_EQ(receiver.prices[0], 0);
  ITEMS check({}, true, true);
  ASSERT_FALSE(check.Eof());
  EXPECT_EQ(rt::RTrim(check.DESCRIZ()), "_articolo " + Code("123"));
  EXPECT_EQ(check.TIPO(), "I");
  EXPECT_EQ(rt::RTrim(check.UNITA()), "PZ");
  EXPECT_EQ(check.ALI_IVA(), 22);
  EXPECT_TRUE(table.Locks().empty());
}

// A code missing from the VAT table is still stored as set.
TEST_F(AutoItemTest, UnknownVatCodeGivesRateZero) {
  shell::Glob().settings.iva = "99";
  ITEMS table;
  Receiver receiver;
  ASSERT_TRUE(AUTO_ITEM(receiver, table, Code("5"), 1));
  ITEMS check({}, true, true);
  EXPECT_EQ(check.ALI_IVA(), 0);
  EXPECT_EQ(rt::RTrim(check.COD_IVA()), "99");
}

}  // namespace
}  // namespace items
