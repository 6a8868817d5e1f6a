/*
 * Checks the item lookups and the field specifications that follow the settings. The table tests
 * add the items they need first, with data chosen so that a wrong order, a loose match or a missed
 * trim would show.
 */
#include "items/core/lookups.h"

#include "items/core/item_settings.h"
#include "items/core/items_test_support.h"

namespace items {
namespace {

class LookupsTest : public testsupport::ItemsTest {};

TEST_F(LookupsTest, ItdesAppendsTheModelWhenAsked) {
  ITEMS t;
  ASSERT_TRUE(t.Append());
  t.DESCRIZ("Vite");
  t.MOD(" M6");
  t.Commit();
  shell::Glob().settings.moDes = true;
  EXPECT_EQ(ITDES(t), "Vite [M6]");
  shell::Glob().settings.moDes = false;
  EXPECT_EQ(ITDES(t), "Vite");
  shell::Glob().settings.moDes = true;
  t.MOD("");
  EXPECT_EQ(ITDES(t), "Vite");
  t.Unlock();
  // Skipping past the last record brings the table to end of file, where ITDES must give an empty
  // text.
  t.GoBottom();
  t.Skip();
  EXPECT_EQ(ITDES(t), "");
}

TEST_F(LookupsTest, FinditemByKindAndStartOfDescription) {
  AddItem(Code("1"), "I", "TRASPORTO");
  AddItem(Code("2"), "P", "TRASPORTO EXTRA");
  AddItem(Code("3"), "P", "TRASPORTO");
  // Items 2 and 3 both match; the shorter description sorts first, so item 3 is found although it
  // was added later. Item 1 differs in kind.
  const FoundItem found = FINDITEM("PTRASP");
  EXPECT_EQ(rt::RTrim(found.code), Code("3"));
  EXPECT_EQ(rt::RTrim(found.description), "TRASPORTO");
  const FoundItem none = FINDITEM("CTRASP");
  EXPECT_EQ(none.code, "");
  EXPECT_EQ(none.description, "  ----- Nessuna -----");
  EXPECT_EQ(none.listino1, 0);
}

TEST_F(LookupsTest, QtavarSumsTheGroupAndCodForReadsTheSupplierCode) {
  for (const auto& [code, stock, value] : {std::tuple{"1", 2.0, 10.0}, {"2", 3.0, 15.0}, {"3", 7.0, 1.0}}) {
    AddItem(Code(code), "I", "", stock, value);
  }
  ITEMS t;
  // Records 1 and 2 join the group and record 3 stays out, so the sums are 2 + 3 = 5 and 10 + 15 =
  // 25.
  for (uint32_t r : {1u, 2u}) {
    t.GoTo(r);
    ASSERT_TRUE(t.RLock());
    t.CODTC("G1");
    t.COD_FOR(r == 1 ? "FORN-1" : "");
    t.Commit();
    t.Unlock();
  }
  const GroupTotals totals = QTAVAR("G1");
  EXPECT_DOUBLE_EQ(totals.giacenza, 5);
  EXPECT_DOUBLE_EQ(totals.valore, 25);
  EXPECT_DOUBLE_EQ(QTAVAR("G2").giacenza, 0);
  EXPECT_EQ(rt::RTrim(COD_FOR(Code("1"))), "FORN-1");
  EXPECT_EQ(COD_FOR(Code("9")), std::string(13, ' '));
  EXPECT_EQ(COD_FOR("1"), std::string(13, ' '));  // codes are found as stored
}

TEST(ItemFieldSpecTest, FollowsTheSettings) {
  shell::GlobalsGuard guard;
  auto& s = shell::Glob().settings;
  const struct {
    int nbCod;
    int width;
  } codes[] = {{8, 12}, {12, 12}, {15, 15}, {20, 20}, {30, 20}};
  // The width follows nbCod but stays from 12 to 20: 8 gives 12 and 30 gives 20.
  for (const auto& c : codes) {
    s.nbCod = c.nbCod;
    EXPECT_EQ(ITEMS_FieldSpec("CODICE").width, c.width) << c.nbCod;
  }
  s.quantityDecimals = 2;
  EXPECT_EQ(ITEMS_FieldSpec("GIACENZA_M").width, 13);
  EXPECT_EQ(ITEMS_FieldSpec("GIACENZA_M").decimals, 2);
  s.quantityDecimals = 0;
  EXPECT_EQ(ITEMS_FieldSpec("QTA_ORD").width, 10);
  s.twoDeci = true;
  EXPECT_EQ(ITEMS_FieldSpec("LISTINO4").width, 10);
  EXPECT_EQ(ITEMS_FieldSpec("COSTO_MED").decimals, 5);
  s.twoDeci = false;
  EXPECT_EQ(ITEMS_FieldSpec("VALOR_M").decimals, 5);
  // Labels turn underscores into blanks and capitalise only the first letter of a word.
  EXPECT_EQ(ITEMS_FieldSpec("GIACENZA_M").label, "Giacenza M");
  EXPECT_EQ(ITEMS_FieldSpec("NO_V").label, "No V");
  EXPECT_EQ(ITEMS_FieldSpec("COSTO_ULT").label, "Costo Ult");
  EXPECT_EQ(ITEMS_FieldSpec("DEXT").type, 'M');
}

TEST_F(LookupsTest, TableOpensOnTheFirstCode) {
  AddItem(Code("2"));
  AddItem(Code("1"));
  // The items went in as 2, 1, so standing on 1 shows that the table opens in code order, not
  // record order.
  ITEMS t;
  EXPECT_EQ(t.CODICE().substr(0, 12), Code("1"));
  EXPECT_TRUE(t.SetOrder("CMerc"));
  EXPECT_EQ(t.OrderName(t.IndexOrd()), "CMERC");
}

}  // namespace
}  // namespace items
