// The price list drawn as a PDF (its texts read back with pdftotext) and
// exported as a dBASE file read back with python3-dbfread.
#include "pricing/stampalistini_logic.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "pdf/test_images.h"
#include "pdf/test_support.h"
#include "platform/db/storage_test_util.h"
#include "pricing/pricing_test_support.h"

namespace pricing {
namespace {

using db::Value;
using Event = rt::RecordingSink::Event;

// Fills the items with four articles of three suppliers and two categories. Lists 2 to 4 are
// multiples of list 1, so a price read from the wrong list shows in the number, and the stocks are
// one positive, two zero and one negative.
class StampaListiniTest : public testsupport::PricingTest {
 protected:
  void SetUp() override {
    PricingTest::SetUp();
    // FillExport opens S_LISTEX but does not create it, so it has to exist beforehand.
    data::testsupport::MakeTables(folders_, {"S_LISTEX"});
    std::filesystem::create_directory(root_.file("out"));
    shell::Glob().installFolder = pdf_test::InstallFolder();
    shell::Glob().programFolder = root_.file("prog/");
    ASSERT_TRUE(testing_support::WriteFileBytes(root_.file("prog/kvx.jdz"), pdf_test::MakeJpeg(3)));
    auto item = [](const char* code, const char* model, const char* descr, const char* forn, const char* cat,
                   double l1, double giacenza) {
      AddItem({{"CODICE", Value(code)},
               {"MOD", Value(model)},
               {"DESCRIZ", Value(descr)},
               {"FORN_PRE", Value(forn)},
               {"COD_M", Value(cat)},
               {"LISTINO1", Value(l1)},
               {"LISTINO2", Value(l1 * 2)},
               {"LISTINO3", Value(l1 * 3)},
               {"LISTINO4", Value(l1 * 4)},
               {"GIACENZA", Value(giacenza)}});
    };
    item("V1", "A1", "Vite", "ACME", "VITI", 1.5, 10);
    item("V2", "", "Vite lunga", "ACME", "DADI", 2, 0);
    item("D1", "", "Dado", "BETA", "DADI", -3, 0);
    item("X1", "", "Chiodo", "GAMMA", "VITI", 4, -2);
  }

  // Prints the field names, then code, article, LISTINO1 and LISTINO4 of each row; a price never
  // written reads back as None. The script's output is attached to the exit code check, so a
  // Python error shows in the failure.
  std::string Dump(const std::string& file) {
    const auto r = storage_test::RunPython(root_, R"PY(
import sys, dbfread
t = dbfread.DBF(sys.argv[1], encoding='cp1252')
print(','.join(f.name for f in t.fields))
for r in t:
    print('%s|%s|%s|%s' % (r['CODICE'].strip(), r['ARTICOLO'].rstrip(), r['LISTINO1'], r['LISTINO4']))
)PY",
                                      file);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
  }
};

TEST_F(StampaListiniTest, ExportBySupplierReadBackByDbfread) {
  // The default request groups by supplier only, so no category headings are expected.
  PriceListRequest r;
  r.list = "2";
  const auto file = ExportPriceList(r, root_.file("out"), rt::Date::FromYmd(2024, 5, 10));
  ASSERT_TRUE(file.has_value());
  // The folder is given without a closing separator, so the message joins it to the name with a
  // backslash.
  EXPECT_EQ(sink_.Texts(Event::Information),
            std::vector<std::string>{"Il listino è stato esportato correttamente\rnel file: " + root_.file("out") +
                                     "\\Listino_10-05-24.DBF"});
  // List 2 of V1 is 1.5 * 2 = 3.0 and stands under LISTINO1, while LISTINO4 stays unwritten. A
  // blank row precedes BETA and GAMMA, but not ACME, the first heading.
  EXPECT_EQ(Dump(root_.file("out/Listino_10-05-24.DBF")),
            "CODICE,MOD,ARTICOLO,UNITA,LISTINO1,LISTINO2,LISTINO3,LISTINO4\n"
            "|     ACME|None|None\n"
            "V1|Vite [A1]|3.0|None\n"
            "V2|Vite lunga|4.0|None\n"
            "||None|None\n"
            "|     BETA|None|None\n"
            "D1|Dado|-6.0|None\n"
            "||None|None\n"
            "|     GAMMA|None|None\n"
            "X1|Chiodo|8.0|None\n");
}

TEST_F(StampaListiniTest, InternalListBySupplierAndCategoryOnlyInStock) {
  PriceListRequest r;
  r.internal = true;
  r.byCategory = true;
  // Only V1, with a stock of 10, remains; stocks of 0 and -2 are left out, and with them the
  // headings of BETA and GAMMA.
  r.onlyStock = true;
  ASSERT_TRUE(ExportPriceList(r, root_.file("out"), rt::Date::FromYmd(2024, 5, 10)).has_value());
  // The supplier heading already counts as a row, so a blank one separates it from the category
  // heading. The internal list fills all four prices: LISTINO4 is 1.5 * 4 = 6.0.
  EXPECT_EQ(Dump(root_.file("out/Listino_10-05-24.DBF")),
            "CODICE,MOD,ARTICOLO,UNITA,LISTINO1,LISTINO2,LISTINO3,LISTINO4\n"
            "|     ACME|None|None\n"
            "||None|None\n"
            "|          VITI|None|None\n"
            "V1|Vite [A1]|1.5|6.0\n");
}

TEST_F(StampaListiniTest, AllCategoriesEntryByPositionAndListsOnlyOneToFour) {
  PriceListRequest r;
  r.bySupplier = false;
  r.byCategory = true;
  r.category = "Tutte le Categorie";
  // With the flag set, the category text must not filter, so all four items are counted.
  r.categoryAll = true;
  items::ITEMS items({}, true, true);
  SelectPriceList(items, r);
  int n = 0;
  for (; !items.Eof(); items.Skip()) ++n;
  EXPECT_EQ(n, 4);
  // The same open table is used again, which also checks that the second selection replaces the
  // first; only V1 and X1 are in VITI.
  r.categoryAll = false;
  r.category = Pad("VITI", 25);
  SelectPriceList(items, r);
  n = 0;
  for (; !items.Eof(); items.Skip()) ++n;
  EXPECT_EQ(n, 2);
  // "1)+1" and "LISTINO1" contain a valid digit, but only the whole texts "1" to "4" may pass.
  for (const char* bad : {"5", "0", "1)+1", "", "LISTINO1"}) {
    PriceListRequest b;
    b.list = bad;
    ASSERT_TRUE(CheckPriceList(b).has_value()) << bad;
    EXPECT_EQ(CheckPriceList(b)->field, "CBN_LISTINO");
  }
  // For rights "A" both the internal flag and the invalid list have to be replaced.
  PriceListRequest internal;
  internal.internal = true;
  internal.list = "x";
  EXPECT_EQ(ForRights(internal, "A").internal, false);
  EXPECT_EQ(ForRights(internal, "A").list, "1");
}

TEST_F(StampaListiniTest, PrintShowsTheDrawnFileAndAFailedDrawingShowsNothing) {
  PriceListRequest r;
  r.list = "3";
  // Zero copies are raised to one, and the preview goes to the viewer instead of the printer.
  ASSERT_TRUE(PrintPriceList(r, true, 0));
  const std::string file = root_.file("prog/PrList.pdf");
  EXPECT_EQ(sink_.Texts(Event::Viewer), std::vector<std::string>{file});
  const std::string text = pdf_test::PdfText(file);
  // List 3 holds 1.5 * 3 = 4.5 and -3 * 3 = -9, printed with a decimal comma and five decimals.
  for (const char* expected : {"Listino Prezzi", "Listino 3", "[A1] Vite", "4,50000", "-9,00000", "ACME"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  sink_.Clear();
  // An older print is planted under the same name, to prove that a failed drawing does not leave
  // it behind.
  ASSERT_TRUE(testing_support::WriteFileBytes(file, "%PDF-1.3 an older print"));
  ::unlink(root_.file("prog/kvx.jdz").c_str());
  // With kvx.jdz removed and the install folder pointing to one that was never made, the drawing
  // fails.
  shell::Glob().installFolder = root_.file("none/");
  EXPECT_FALSE(PrintPriceList(r, true, 1));
  EXPECT_TRUE(sink_.Texts(Event::Viewer).empty());
  EXPECT_NE(::access(file.c_str(), F_OK), 0);
}

}  // namespace
}  // namespace pricing
