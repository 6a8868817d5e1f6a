/*
 * Runs the filter over six stored items and checks, after each choice or search, the description
 * of the record the table stands on. One open table serves all the steps of a test, so each result
 * also depends on the calls before it.
 */
#include "items/logic/item_list_logic.h"

#include "items/core/items_test_support.h"

namespace items {
namespace {

class ItemListTest : public testsupport::ItemsTest {
 protected:
  void SetUp() override {
    ItemsTest::SetUp();
    Add("1", "I", "VITE M6", "", "ROSSI", "FERRAMENTA");
    Add("2", "I", "VITE M8", "M8", "BIANCHI", "FERRAMENTA");
    Add("3", "B", "TAVOLO", "T1", "", "MOBILI");
    Add("4", "B", "SEDIA", "S1", "", "SEDUTE");
    Add("5", "C", "KIT", "K1", "", "");
    Add("6", "P", "MONTAGGIO", "", "", "");
    owned_ = std::make_unique<ITEMS>();
  }
  void Add(const char* code, const char* kind, const char* descr, const char* mod, const char* supplier,
           const char* category) {
    // The other fields go in through a second table object, which locks the record before writing
    // and frees it after the commit.
    const uint32_t recno = AddItem(Code(code), kind, descr);
    ITEMS t;
    t.GoTo(recno);
    ASSERT_TRUE(t.RLock());
    t.MOD(mod);
    t.FORN_PRE(supplier);
    t.COD_M(category);
    t.COD_FOR(std::string("F") + code);
    t.Commit();
    t.Unlock();
  }
  // The end of the table gets its own text, so a search that found nothing cannot pass for an
  // item.
  std::string Current() { return owned_->Eof() ? "<eof>" : rt::RTrim(owned_->DESCRIZ()); }

  std::unique_ptr<ITEMS> owned_;
};

TEST_F(ItemListTest, TabsRestrictByKind) {
  ItemListFilter f(*owned_, "");
  const TabControls items = f.FILTRA(ItemTab::kArticoli);
  EXPECT_EQ(Current(), "VITE M6");
  EXPECT_TRUE(items.nuovo && items.copy && items.model && items.suppliers);
  const TabControls all = f.FILTRA(ItemTab::kTutti);
  EXPECT_FALSE(all.nuovo || all.copy || all.model || all.suppliers || all.categories);
  // KIT comes first by description over all the kinds, ahead of MONTAGGIO and SEDIA.
  EXPECT_EQ(Current(), "KIT");
  const TabControls products = f.FILTRA(ItemTab::kProdotti);
  EXPECT_FALSE(products.copy || products.codFor);
  EXPECT_TRUE(products.nuovo);
  ItemListFilter picker(*owned_, "aa");
  const TabControls aa = picker.FILTRA(ItemTab::kArticoli);
  EXPECT_FALSE(aa.nuovo || aa.copy);
}

TEST_F(ItemListTest, DescriptionSearchStaysInTheKindAndCategory) {
  ItemListFilter f(*owned_, "");
  f.FILTRA(ItemTab::kProdotti);
  f.SearchDescription("S");
  EXPECT_EQ(Current(), "SEDIA");
  f.SearchDescription("VITE");
  // VITE exists only under kind I, so the key with B finds nothing.
  EXPECT_EQ(Current(), "<eof>");
  f.ChooseCategory("MOBILI");
  f.SearchDescription("S");
  // SEDIA is in SEDUTE, outside the chosen MOBILI.
  EXPECT_EQ(Current(), "<eof>");
  f.SearchDescription("");
  EXPECT_EQ(Current(), "TAVOLO");
  f.ChooseCategory(AllCategoriesEntry());
  f.SearchDescription("");
  EXPECT_EQ(Current(), "SEDIA");
}

TEST_F(ItemListTest, SupplierBeatsCategoryForItems) {
  ItemListFilter f(*owned_, "");
  f.FILTRA(ItemTab::kArticoli);
  f.ChooseCategory("FERRAMENTA");
  f.ChooseSupplier("BIANCHI");
  f.SearchDescription("VITE");
  // By category alone VITE M6 would come first; the supplier BIANCHI leaves only VITE M8.
  EXPECT_EQ(Current(), "VITE M8");
  f.SearchModel("M8");
  EXPECT_EQ(Current(), "VITE M8");
  f.ChooseSupplier(AllSuppliersEntry());
  f.SearchDescription("");
  // With no supplier, the category FERRAMENTA chosen earlier counts again and its first item is
  // VITE M6.
  EXPECT_EQ(Current(), "VITE M6");
}

TEST_F(ItemListTest, CodeSearchWaitsForTheWholeCodeOrTheBoxLeft) {
  ItemListFilter f(*owned_, "");
  f.FILTRA(ItemTab::kArticoli);
  f.SearchCode("00000000004", false);  // eleven digits: nothing moves
  EXPECT_EQ(Current(), "VITE M6");
  f.SearchCode("000000000004", false);
  EXPECT_EQ(Current(), "SEDIA");
  // One digit is enough here because the box is being left; the product is found although the item
  // page was applied.
  f.SearchCode("3", true);
  EXPECT_EQ(Current(), "TAVOLO");
  f.SearchCode("99", true);  // not found: the last item in code order
  EXPECT_EQ(Current(), "MONTAGGIO");
  f.SearchCodFor("F5");
  EXPECT_EQ(Current(), "KIT");
}

TEST_F(ItemListTest, ModelSearchOnComplexItems) {
  ItemListFilter f(*owned_, "");
  f.FILTRA(ItemTab::kComplessi);
  f.SearchModel("K");
  EXPECT_EQ(Current(), "KIT");
  // T1 is the model of TAVOLO, a product, so it is not found among complex items.
  f.SearchModel("T");
  EXPECT_EQ(Current(), "<eof>");
}

}  // namespace
}  // namespace items
