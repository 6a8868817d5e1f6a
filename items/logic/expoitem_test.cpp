/*
 * Checks the item export at two levels: the rows ExportRows builds and the text EXPOITEM writes to
 * disk. The fixture fills three VAT codes and sends the export to a test folder; each test adds
 * its items, and those that call EXPOITEM first write the INI file that selects the variant and
 * release.
 */
#include "items/logic/expoitem.h"

#include <clocale>
#include <fstream>
#include <sstream>

#include "items/core/items_test_support.h"
#include "tables/core/iva.h"

namespace items {
namespace {

class ExpoitemTest : public testsupport::ItemsTest {
 protected:
  void SetUp() override {
    ItemsTest::SetUp();
    shell::Glob().settings.expDat = folders_.program;
    tables::IVA iva;
    for (const auto& [code, rate, descr] :
         {std::tuple{"04", 4.0, "IVA 4 %"}, {"10", 10.0, "IVA 10, RIDOTTA"}, {"22", 22.0, "IVA 22 %"}}) {
      ASSERT_TRUE(iva.Append());
      iva.COD_IVA(code);
      iva.ALIQUOTA(rate);
      iva.DESCRIZ(descr);
      iva.Commit();
      iva.Unlock();
    }
  }
  // Works through a table object of its own and commits before unlocking, so a table opened later
  // by the test sees the values.
  void SetItem(uint32_t recno, const char* unit, double price, const char* vat) {
    ITEMS t;
    t.GoTo(recno);
    ASSERT_TRUE(t.RLock());
    t.UNITA(unit);
    t.LISTINO1(price);
    t.COD_IVA(vat);
    t.Commit();
    t.Unlock();
  }
  void Ini(const std::string& text) { std::ofstream(folders_.data + "zubo.ini") << text; }
  // Gives an empty string when the file does not exist, which the variant 1 check relies on.
  // Binary mode keeps the \r\n line ends visible.
  std::string File() {
    std::ifstream in(folders_.program + "expitem.csv", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(ExpoitemTest, RowsFollowThePeerLayout) {
  SetItem(AddItem(Code("123"), "I", "VITE, ZINCATA"), "kg", 12.5, "22");
  ITEMS t;
  const auto rows = ExportRows(t, false);
  ASSERT_EQ(rows.size(), 2u);
  // 17 general columns, 2 shops with 4 each and 3 VAT codes make 28.
  ASSERT_EQ(rows[0].size(), 28u);
  EXPECT_EQ(rows[0][17], "Available for sale [Negozio 1]");
  EXPECT_EQ(rows[0][27], "\"Tax - \"\"iva 22 %\"\" (22%)\"");
  const auto& r = rows[1];
  EXPECT_EQ(r[0], "VITE, ZINCATA");
  EXPECT_EQ(r[1], "123");
  EXPECT_EQ(r[4], "Y");
  EXPECT_EQ(r[11], "12.50000");
  // Code 123 padded to 12 digits, then the EAN-13 check digit: 1*3 + 2*1 + 3*3 = 14, and 6 is
  // missing to 20.
  EXPECT_EQ(r[13], "0000000001236");
  EXPECT_EQ(r[18], "12.50000");
  EXPECT_EQ(r[22], "12.50000");
  // The VAT columns start at 25 in code order 04, 10, 22; the item has 22.
  EXPECT_EQ(std::vector<std::string>(r.begin() + 25, r.end()), (std::vector<std::string>{"N", "N", "Y"}));
}

TEST_F(ExpoitemTest, WritesOnlyForVariantTwoInThePeerLayoutWithPointDecimals) {
  SetItem(AddItem(Code("1"), "I", "DADO \"M6\", INOX"), "PZ", 0.1, "10");
  AddItem(Code("2"), "I", "ROSETTA");
  ITEMS t;
  Ini("[Srv]\r\nVarCli=1\r\n");
  EXPECT_FALSE(EXPOITEM(t));
  EXPECT_EQ(File(), "");
  shell::Glob().networkFlag = true;  // the release is read from the shared file
  Ini("[Srv]\r\nVarCli=2\r\n[Directories]\r\nLic=200700\r\n");
  // Whatever locale the process runs in, the decimal point stays a point.
  const char* before = std::setlocale(LC_NUMERIC, "it_IT.UTF-8");
  ASSERT_TRUE(EXPOITEM(t));
  if (before != nullptr) std::setlocale(LC_NUMERIC, "C");
  const std::string file = File();
  // The point-of-sale app reads its own layout: nothing quoted but the VAT
  // headers, a comma inside a value becomes a blank so no column shifts.
  EXPECT_NE(file.find(",\"Tax - \"\"iva 10  ridotta\"\" (10%)\","), std::string::npos);
  // Each comma became a blank next to the one already there, hence the double blanks; the inner
  // quotes stay single.
  EXPECT_NE(file.find("\r\nDADO \"M6\"  INOX,1,DADO \"M6\"  INOX,,N,"), std::string::npos);
  EXPECT_NE(file.find(",0.10000,0,"), std::string::npos);
  EXPECT_EQ(file.find("ROSETTA"), std::string::npos);  // release 200621 on: the saved item only
}

TEST_F(ExpoitemTest, OlderReleasesWriteTheWholeListWithoutMovingIt) {
  AddItem(Code("1"), "I", "A");
  AddItem(Code("2"), "I", "B");
  AddItem(Code("3"), "P", "C");
  // No Lic entry, so the release counts as older than 200621.
  Ini("[Srv]\r\nVarCli=2\r\n");
  ITEMS list;
  list.SetOrder("TDESCRIZIO");
  list.OrderScope(db::DbServer::kTop, db::Value(std::string("I")));
  list.OrderScope(db::DbServer::kBottom, db::Value(std::string("I")));
  list.GoTop();
  list.Skip();
  ASSERT_TRUE(EXPOITEM(list));
  const auto rows = ExportRows(list, true);
  // The header and items A and B; C has kind P and lies outside the scope.
  EXPECT_EQ(rows.size(), 3u);
  EXPECT_EQ(rt::RTrim(list.DESCRIZ()), "B");  // the list still stands on its item
}

}  // namespace
}  // namespace items
