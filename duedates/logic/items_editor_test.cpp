/*
 * Checks the items editor by adding and removing rows through it and reading TOACT back through a
 * separate handle, so the assertions see what was written and not the editor's own state. The
 * fixture supplies three VAT rates, a subject with a VAT code and one without, which together
 * exercise the choice between the row's rate and the subject's. Expected references are the due
 * date's reference followed by a row number five wide.
 */
#include "duedates/logic/items_editor.h"

#include <gtest/gtest.h>

#include "duedates/logic/logic_test_support.h"
#include "items/core/items.h"

namespace duedates {
namespace {

using Event = rt::RecordingSink::Event;

class ItemsEditorTest : public testsupport::LogicTest {
 protected:
  void SetUp() override {
    LogicTest::SetUp();
    shell::Glob().settings.twoDeci = true;
    shell::Glob().settings.quantityDecimals = 0;
    shell::Glob().settings.nbCod = 12;
    AddVat("22", 22);
    AddVat("10", 10);
    AddVat("4", 4);
    // ROSSI's 10 lies between the other two rates, so it can both replace a 22 and lose to a 4.
    Add("ANAGRAFI", [](data::DataTable& t) { return t.PutText("NOME", "ROSSI") && t.PutText("COD_IVA", "10"); });
    Add("ANAGRAFI", [](data::DataTable& t) { return t.PutText("NOME", "SENZA IVA"); });
  }
  // TG and COL are filled for every article, but they reach the row's description only when
  // `codtc` is not blank. The code is right-aligned to 12, so lookups must pad theirs alike.
  void AddArticle(const char* code, const char* kind, const char* description, double price,
                  const char* codtc = "") {
    Add("ITEMS", [&](data::DataTable& t) {
      return t.PutText("CODICE", rt::PadL(code, 12)) && t.PutText("TIPO", kind) && t.PutText("DESCRIZ", description) &&
             t.PutText("UNITA", "NR") && t.PutNum("LISTINO1", price) && t.PutText("COD_IVA", "22") &&
             t.PutNum("ALI_IVA", 22) && t.PutText("CODTC", codtc) && t.PutText("TG", "XL") &&
             t.PutText("COL", "ROSSO") && t.PutText("DEXT", "descrizione estesa");
    });
  }
  struct Row {
    std::string rifact, codice, descriz, tipo, o, codIva;
    double qta, listuff, aliIva;
    std::string dext;
  };
  // Returns the rows of all references in record order, not just those of one editor.
  std::vector<Row> Rows() {
    return Records("TOACT", [](data::DataTable& t) {
      return Row{t.Text("RIFACT"),          rt::AllTrim(t.Text("CODICE")), rt::RTrim(t.Text("DESCRIZ")),
                 t.Text("TIPO"),            t.Text("O"),                   rt::AllTrim(t.Text("COD_IVA")),
                 t.Num("QTA"),              t.Num("LISTUFF"),              t.Num("ALI_IVA"),
                 rt::RTrim(t.Text("DEXT"))};
    });
  }
  const std::string ref_ = "24         1";
};

TEST(ClassifyRowTest, KindAndDescriptionGiveTipoAndO) {
  struct Case {
    const char* kind;
    const char* description;
    RowKind expected;
  };
  // The fourth case lacks the blank after "SPESE", and the fifth has the right description but the
  // wrong kind; neither may become a charge.
  const Case cases[] = {
      {"P", "SPESE INCASSO", {"S", "S"}},
      {"P", "ABBUONO FINE ANNO", {"U", "T"}},
      {"P", "ASSISTENZA", {"P", "T"}},
      {"P", "SPESEINCASSO", {"P", "T"}},
      {"I", "SPESE INCASSO", {"I", ""}},
      {"B", "PRODOTTO", {"B", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(ClassifyRow(c.kind, c.description), c.expected);
  }
}

TEST_F(ItemsEditorTest, RowsFromItemsTakeTheSubjectsPricesAndNumberUp) {
  AddArticle("1", "I", "VITE", 2.5);
  AddArticle("2", "P", "SPESE TRASPORTO", 10);
  AddArticle("3", "I", "MAGLIA", 20, "T1");
  ItemsEditor editor(ref_, "ROSSI");
  EXPECT_TRUE(editor.NoItems());
  EXPECT_TRUE(editor.AddItem(rt::PadL("1", 12)));
  // A negative quantity for a stock item is stored as its absolute value, hence the 4 expected
  // below.
  EXPECT_TRUE(editor.AddItem(rt::PadL("2", 12), -4));
  EXPECT_TRUE(editor.AddItem(rt::PadL("3", 12)));
  EXPECT_FALSE(editor.AddItem(rt::PadL("99", 12)));
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].rifact, ref_ + "    1");
  EXPECT_EQ(rows[2].rifact, ref_ + "    3");
  EXPECT_EQ(rows[0].codice, "1");
  EXPECT_EQ(rows[0].descriz, "VITE");
  EXPECT_DOUBLE_EQ(rows[0].listuff, 2.5);
  EXPECT_DOUBLE_EQ(rows[0].qta, 1);
  EXPECT_EQ(rows[0].tipo, "I");
  // An empty O reads back as one blank, because Rows does not trim this field.
  EXPECT_EQ(rows[0].o, " ");
  EXPECT_EQ(rows[0].dext, "descrizione estesa");
  // The subject's lower rate wins.
  EXPECT_EQ(rows[0].codIva, "10");
  EXPECT_DOUBLE_EQ(rows[0].aliIva, 10);
  EXPECT_DOUBLE_EQ(rows[1].qta, 4);
  EXPECT_EQ(rows[1].tipo, "S");
  EXPECT_EQ(rows[1].o, "S");
  EXPECT_EQ(rows[2].descriz, "MAGLIA XL ROSSO");
  EXPECT_FALSE(editor.NoItems());
  // 2.5 x 1 + 10 x 4 + 20 x 1 = 62.5.
  EXPECT_DOUBLE_EQ(editor.CALCTOT(), 2.5 + 40 + 20);
}

TEST_F(ItemsEditorTest, RowsOutsideTheStockKeepTheirSignAndTakeALowerSubjectRate) {
  ItemsEditor rossi(ref_, "ROSSI");
  OutsideRow row;
  row.description = "ABBUONO CLIENTE";
  row.unit = "NR";
  row.quantity = -2;
  row.price = 10;
  row.discount = " 10 + 5 ";
  row.vatCode = "22";
  row.vatRate = 22;
  row.goods = false;
  EXPECT_TRUE(rossi.AddOutside(row));
  row.goods = true;
  // Now the row's rate is below the subject's 10, so its own code must survive.
  row.vatCode = "4";
  row.vatRate = 4;
  row.quantity = 1;
  row.discount = "";
  EXPECT_TRUE(rossi.AddOutside(row));
  // Another reference starts its own numbering, so its first row is number 1 although two rows
  // already exist.
  ItemsEditor nobody("24         2", "SENZA IVA");
  row.vatCode = "22";
  row.vatRate = 22;
  EXPECT_TRUE(nobody.AddOutside(row));
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_DOUBLE_EQ(rows[0].qta, -2);
  EXPECT_EQ(rows[0].tipo, "U");
  EXPECT_EQ(rows[0].o, "T");
  EXPECT_EQ(rows[0].codIva, "10");
  EXPECT_EQ(rows[0].codice, "");
  EXPECT_EQ(rows[0].dext, "");
  EXPECT_EQ(rows[1].tipo, "I");
  EXPECT_EQ(rows[1].codIva, "4");
  EXPECT_EQ(rows[2].codIva, "22");
  EXPECT_EQ(rows[2].rifact, "24         2    1");
  // The subject without a VAT code is no fault: the row carries its own.
  EXPECT_TRUE(sink_.Texts(Event::Warning).empty());
  // 10 less 10+5 % (14.5 %) is 8.55, times -2; then 10.
  EXPECT_DOUBLE_EQ(rossi.CALCTOT(), -17.1 + 10);
}

TEST_F(ItemsEditorTest, RemovingARowTakesItsExtendedDescriptionAndFreesItsNumber) {
  ItemsEditor editor(ref_, "ROSSI");
  OutsideRow row;
  row.description = "CANONE";
  row.price = 100;
  row.vatCode = "10";
  row.vatRate = 10;
  ASSERT_TRUE(editor.AddOutside(row));
  ASSERT_TRUE(editor.AddOutside(row));
  // Stands for an extended description left on the second row; if it outlived that row, the next
  // one numbered 2 would inherit it.
  Add("EXTRIG", [&](data::DataTable& t) { return t.PutText("NRIGA", ref_ + "    2") && t.PutText("DEXT", "vecchio"); });
  editor.Table().GoBottom();
  ASSERT_TRUE(editor.RemoveCurrent());
  EXPECT_TRUE(Records("EXTRIG", [](data::DataTable& t) { return t.RecNo(); }).empty());
  // The removed row was the last, so the new one takes number 2 again.
  ASSERT_TRUE(editor.AddOutside(row));
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].rifact, ref_ + "    2");
  editor.Table().GoTop();
  ASSERT_TRUE(editor.RemoveCurrent());
  editor.Table().GoTop();
  ASSERT_TRUE(editor.RemoveCurrent());
  EXPECT_TRUE(editor.NoItems());
  // With no rows left the table is at its end, and removal reports false.
  EXPECT_FALSE(editor.RemoveCurrent());
}

TEST_F(ItemsEditorTest, TheDiscountColumnShowsWhenDiscountsAreOnOrARowHasOne) {
  ItemsEditor editor(ref_, "ROSSI");
  shell::Glob().settings.sconti = false;
  EXPECT_FALSE(editor.ShowDiscount());
  shell::Glob().settings.sconti = true;
  EXPECT_TRUE(editor.ShowDiscount());
  shell::Glob().settings.sconti = false;
  // Written through another handle while the editor is open; its reference falls within the
  // editor's scope, so the walk finds the discount even with the setting off.
  AddItemRow(ref_ + "    1", 10, 1, "5", 22);
  EXPECT_TRUE(editor.ShowDiscount());
}

}  // namespace
}  // namespace duedates
