// The invoice drawing: column sets, page plan, every kind in three
// languages checked with qpdf and pdftotext, positions, pagination, and a
// failed drawing that leaves no file.
#include "invpdf/prfat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <regex>

#include "invpdf/invpdf_test_support.h"
#include "platform/os/library.h"
#include "platform/testing/tempdir.h"

namespace invpdf {
namespace {

using invpdf_test::TestDoc;
namespace fs = std::filesystem;

// Runs of blanks as one, as pdftotext may space a cell's text differently.
std::string Squeeze(const std::string& text) { return std::regex_replace(text, std::regex(" +"), " "); }

// Only the widths are compared, in their order, so a swapped pair of columns shows up as well as a
// wrong size.
std::vector<double> Widths(const std::vector<Column>& set) {
  std::vector<double> w;
  for (const auto& c : set) w.push_back(c.width);
  return w;
}

// The column sets are checked without drawing anything: ColumnSet depends here on the kind, the
// orientation, the language number (1, Italian) and the two switches for prices on a delivery note
// and for the discount.
TEST(PrFatColumns, SetsByKindFillTheUsableWidth) {
  struct Case {
    const char* kind;
    bool landscape, pricesOnDdt, discount;
    std::vector<double> widths;
  };
  // The second width is the description, which takes what the other columns leave. A portrait "1"
  // with discount gives 25+70+10+15+20+20+20+10 = 190; without the discount its 20 mm go to the
  // description, which becomes 90. The landscape "3" has 177 there and reaches 277.
  const Case cases[] = {
      {"1", false, false, true, {25, 70, 10, 15, 20, 20, 20, 10}},
      {"1", false, false, false, {25, 90, 10, 15, 20, 20, 10}},
      {"3", true, false, false, {25, 177, 10, 15, 20, 20, 10}},
      {"6", true, false, false, {25, 227, 10, 15}},
      {"6", false, true, false, {25, 120, 10, 15, 20}},
      {"6", false, true, true, {25, 100, 10, 15, 20, 20}},
      {"15", false, false, true, {25, 100, 10, 15, 20, 20}},
      {"8", false, false, false, {25, 90, 10, 15, 20, 20, 10}},
      {"22", false, false, false, {25, 150}},
  };
  for (const Case& c : cases) {
    const auto set = PrFat::ColumnSet(c.kind, c.landscape, 1, c.pricesOnDdt, c.discount);
    EXPECT_EQ(Widths(set), c.widths) << c.kind;
    // The row is closed by its last column, so a set whose last column lacks this mark would run
    // the next row on behind it.
    EXPECT_EQ(set.back().endsRow, 1) << c.kind;
    // Kind 22 has just 25 + 150 = 175 mm and does not fill the width, so the sum is not asked of
    // it.
    if (std::string(c.kind) != "22") {
      const auto w = Widths(set);
      // An A4 page less 10 mm on each side: 297 - 20 = 277 in landscape, 210 - 20 = 190 in
      // portrait.
      EXPECT_DOUBLE_EQ(std::accumulate(w.begin(), w.end(), 0.0), c.landscape ? 277 : 190) << c.kind;
    }
  }
}

// Shared ground of the drawing tests: Draw turns a TestDoc into tables and arguments and runs
// PrFat on them, then Text, Valid and Pages ask outside programs about the written file. The tests
// therefore need qpdf, pdftotext and pdfinfo on the path.
class PrFatDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    fonts_ = invpdf_test::ExeFolder();
    pictures_ = tmp_.path();
  }
  // Draws through the library's own class; true when the file was written.
  bool Draw(TestDoc& d, const std::string& file, PagePlan* plan = nullptr) {
    // Both folders go into the document before Call, so that the call is made with the ones of
    // this test.
    d.folder = fonts_;
    d.pictures = pictures_;
    const InvPdfCall call = d.Call(file);
    DocTable h, r, v;
    std::string error;
    // The && stops at the first table that does not load. EXPECT only records the failure, and the
    // drawing is still tried with whatever was loaded.
    EXPECT_TRUE(h.Load(call.header, &error) && r.Load(call.rows, &error) && v.Load(call.vat, &error));
    DrawArgs args;
    args.outputFile = file;
    args.pictureFolder = pictures_;
    // The counts 12 and 14 must match both the arrays of DrawArgs and those of TestDoc, as no
    // bound is checked here.
    for (size_t i = 0; i < 12; ++i) args.company[i] = d.company[i];
    for (size_t i = 0; i < 14; ++i) args.layout[i] = d.layout[i];
    // The document's texts go by position: 0 kind, 1 delivery note rows, 2 order rows, 3
    // accompanying, 4 title, 5 no amounts, 6 notes. A flag is true for exactly "T"; any other text
    // is false.
    args.kind = d.document[0];
    args.ddtRows = d.document[1] == "T";
    args.orderRows = d.document[2] == "T";
    args.accompanying = d.document[3] == "T";
    args.title = d.document[4];
    args.noAmounts = d.document[5] == "T";
    args.notes = d.document[6];
    // Switch 0 is a number of decimals and is passed on as it is; the other three are yes or no,
    // where any value but 0 means yes.
    args.quantityDecimals = d.switches[0];
    args.priceTwoDecimals = d.switches[1] != 0;
    args.pricesOnDdt = d.switches[2] != 0;
    args.discountColumn = d.switches[3] != 0;
    // The orientation, "p" or "l", is given twice: here to the constructor and in args.layout[0].
    // Both come from the same entry, so they agree.
    PrFat doc(d.layout[0], fonts_);
    const bool ok = doc.StPdf(args, h, r, v);
    // Plan and language are read after StPdf, which works them out, and also when it returned
    // false.
    if (plan != nullptr) *plan = doc.Plan();
    lastLanguage_ = doc.Language();
    return ok;
  }
  // The -layout switch keeps the cells of a row on one line, and UTF-8 lets the degree signs and
  // accents compare with the literals here. The path stands in single quotes, so it must hold none
  // itself.
  std::string Text(const std::string& file) { return invpdf_test::Run("pdftotext -layout -enc UTF-8 '" + file + "' - 2>/dev/null"); }
  // qpdf ends with 0 only when it finds neither errors nor warnings, so a file it merely warns
  // about counts as invalid. The status starts at -1 so that a run which never sets it fails too.
  bool Valid(const std::string& file) {
    int status = -1;
    invpdf_test::Run("qpdf --check '" + file + "' >/dev/null 2>&1", &status);
    return status == 0;
  }
  // The result is -1 when pdfinfo prints no page count, as for a missing file, and so cannot equal
  // an expected number of pages.
  int Pages(const std::string& file) {
    const std::string info = invpdf_test::Run("pdfinfo '" + file + "' 2>/dev/null");
    std::smatch m;
    return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
  }

  testing_support::TempDir tmp_;
  std::string fonts_, pictures_;
  // Zero is none of the expected languages 1 to 3, so a drawing that never ran cannot pass the
  // language check.
  int lastLanguage_ = 0;
};

// Nine kinds by three countries make 27 drawings. The country is the only thing that changes the
// language: IT gives 1, GB 2 and ES 3.
TEST_F(PrFatDraw, EveryKindInThreeLanguagesIsAValidPdfWithItsTitles) {
  struct Kind {
    const char* kind;
    const char* title;
    const char* it;
    const char* en;
    const char* es;
  };
  // Kinds 15 and 22 expect their Italian title in all three languages. Only kinds 5 and 6 come
  // with a title of their own, which goes into document[4].
  const Kind kinds[] = {
      {"1", "", "Fattura  n° 15/2026", "Invoice No. 15/2026", "Factura n° 15/2026"},
      {"0", "", "Fattura n° 15/2026", "Invoice No. 15/2026", "Factura n° 15/2026"},
      {"3", "", "Nota di Credito n° 15/2026", "Credit note No. 15/2026", "Nota de crédito n°15/2026"},
      {"2", "", "Fattura Proforma n° 15/2026", "Proforma Invoice No. 15/2026", "Factura Proforma n° 15/2026"},
      {"4", "", "Preventivo n° 15/2026", "Estimate No. 15/2026", "PResupuesto n°15/2026"},
      {"5", "Ordine", "Ordine n° 15/2026", "Order No. 15/2026", "Orden de compra n°15/2026"},
      {"6", "VENDITA", "D.D.T. n° 15/2026", "Delivery note No. 15/2026", "Documento de transporte n° 15/2026"},
      {"15", "", "Ricevuta n° 15/2026", "Ricevuta n° 15/2026", "Ricevuta n° 15/2026"},
      {"22", "", "Dichiarazione di conformità", "Dichiarazione di conformità", "Dichiarazione di conformità"},
  };
  const struct {
    const char* country;
    int language;
    const char* total;
  } languages[] = {{"IT", 1, "Totale Documento"}, {"GB", 2, "Invoice Total"}, {"ES", 3, "SubTotal"}};
  for (const Kind& k : kinds) {
    for (const auto& lang : languages) {
      TestDoc d = TestDoc::Invoice(lang.country, 3);
      d.document[0] = k.kind;
      d.document[4] = k.title;
      // The kind and the country are both in the name, as in "k6GB.pdf", so no drawing overwrites
      // another and a failed one can be told by its file.
      const std::string file = tmp_.path() + "k" + k.kind + lang.country + ".pdf";
      ASSERT_TRUE(Draw(d, file)) << k.kind << " " << lang.country;
      EXPECT_EQ(lastLanguage_, lang.language);
      EXPECT_TRUE(Valid(file)) << file;
      const std::string text = Squeeze(Text(file));
      // The expected title is squeezed like the page's text; the first one has two blanks before
      // "n°" and would otherwise never match.
      const std::string expected = Squeeze(lang.language == 1 ? k.it : lang.language == 2 ? k.en : k.es);
      EXPECT_NE(text.find(expected), std::string::npos) << k.kind << " " << lang.country << "\n" << text;
      // The code of the last of the three rows shows that the table was drawn to its end.
      EXPECT_NE(text.find("ART3"), std::string::npos) << k.kind;
      const int v = std::atoi(k.kind);
      // The totals box belongs to the kinds below 6 and the order.
      EXPECT_EQ(text.find(lang.total) != std::string::npos, v < 6) << k.kind << " " << lang.country;
      if (v == 6) {
        EXPECT_NE(text.find(lang.language == 1 ? "VENDITA" : "SELLING"), std::string::npos);
      }
    }
  }
}

TEST_F(PrFatDraw, PagePlanCountsRowsAndClosingRows) {
  // A portrait invoice closes with 3 note rows, 6 totals rows, 1 note row and
  // 2 payment rows: 12. 24 rows fill one page exactly; 30 need two; 60
  // make a quotient of exactly 2, which takes three pages.
  struct Case {
    int rows;
    int pages;
  };
  // With the 12 closing rows the cases come to 36, 42, 72 and 12 rows. A document without rows
  // still takes one page and reserves the same closing rows.
  for (const Case c : {Case{24, 1}, Case{30, 2}, Case{60, 3}, Case{0, 1}}) {
    TestDoc d = TestDoc::Invoice("IT", c.rows);
    const std::string file = tmp_.path() + "plan" + std::to_string(c.rows) + ".pdf";
    PagePlan plan;
    ASSERT_TRUE(Draw(d, file, &plan));
    EXPECT_EQ(plan.closingRows, 12);
    EXPECT_EQ(plan.pages, c.pages) << c.rows;
    // The planned count is compared with the pages really in the file, so a plan that differs from
    // the drawing is caught even if its own number is right.
    EXPECT_EQ(Pages(file), c.pages) << c.rows;
  }
}

TEST_F(PrFatDraw, MultiPageDocumentDrawsEveryRowOnceAndNumbersItsPages) {
  TestDoc d = TestDoc::Invoice("IT", 60);
  const std::string file = tmp_.path() + "long.pdf";
  ASSERT_TRUE(Draw(d, file));
  ASSERT_TRUE(Valid(file));
  // The options -f 2 -l 2 read the second page alone; the whole text could not tell on which page
  // a string stands.
  const std::string page2 = invpdf_test::Run("pdftotext -f 2 -l 2 -layout -enc UTF-8 '" + file + "' - 2>/dev/null");
  EXPECT_NE(page2.find("Pag. 2/3"), std::string::npos) << page2;
  const std::string text = Text(file);
  for (int i = 1; i <= 60; ++i) {
    // The blank at the end keeps "ART1" from also matching "ART10" to "ART19".
    const std::string code = "ART" + std::to_string(i) + " ";
    size_t n = 0;
    // Every hit is counted, as a row lost at a page break would give 0 and a row repeated on the
    // next page 2.
    for (size_t at = text.find(code); at != std::string::npos; at = text.find(code, at + 1)) ++n;
    EXPECT_EQ(n, 1u) << code;
  }
  // The closing blocks are on the last page only.
  const std::string page3 = invpdf_test::Run("pdftotext -f 3 -l 3 -layout -enc UTF-8 '" + file + "' - 2>/dev/null");
  EXPECT_NE(page3.find("Riepilogo I.v.a."), std::string::npos);
  EXPECT_EQ(page2.find("Riepilogo I.v.a."), std::string::npos);
}

TEST_F(PrFatDraw, BoxesSitWhereTheLayoutPutsThem) {
  TestDoc d = TestDoc::Invoice("IT", 2);
  const std::string file = tmp_.path() + "pos.pdf";
  ASSERT_TRUE(Draw(d, file));
  // The -bbox output gives each word with its box in points, measured from the top left corner of
  // the page.
  const std::string bbox = invpdf_test::Run("pdftotext -bbox '" + file + "' - 2>/dev/null");
  // Gives the top left corner of the first word equal to w, in millimetres: 343 points * 25.4 / 72
  // is about 121. The ">" and "<" around w make it match whole words only. A word that is not
  // found gives (-1, -1), which fails the position checks below. The text goes into the pattern as
  // it is, so a dot in it matches any character.
  auto word = [&](const std::string& w) -> std::pair<double, double> {
    std::smatch m;
    const std::regex re("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>" + w + "<");
    if (!std::regex_search(bbox, m, re)) return {-1, -1};
    return {std::stod(m[1]) * 25.4 / 72, std::stod(m[2]) * 25.4 / 72};
  };
  // Customer title at (120, 15) and destination title at (120, 55), each
  // 1 mm inside its cell; the first row's description at x 35 (+1), in the
  // first row of the table that starts at 100 mm.
  const auto spett = word("Spett.le");
  EXPECT_NEAR(spett.first, 121, 0.5);
  // The height has the wider tolerance, as yMin is the top of the word's box and not the edge of
  // the cell.
  EXPECT_NEAR(spett.second, 15, 2);
  const auto dest = word("Destinazione");
  EXPECT_NEAR(dest.first, 121, 0.5);
  EXPECT_NEAR(dest.second, 55, 2);
  const auto lastra = word("Lastra");
  EXPECT_NEAR(lastra.first, 36, 0.5);
  EXPECT_NEAR(lastra.second, 100, 2);
}

// The widest figures and texts the rows table holds (quantity of 12 with 3
// decimals, unit price of 13 with 5, amount of 18, a 20-character code, a
// 24-character discount) stay each inside its own column in every column
// set: a figure wider than its column is drawn smaller, never over the next.
TEST_F(PrFatDraw, TheWidestFiguresStayInsideTheirColumns) {
  struct Case {
    const char* kind;
    bool landscape, pricesOnDdt, discount;
  };
  // The cases cover portrait and landscape, with and without discount, and a delivery note with
  // prices; each must draw its figures within the set ColumnSet gives for the same choice.
  const Case cases[] = {{"0", false, false, true}, {"1", false, false, false}, {"3", true, false, true},
                        {"6", false, true, true},  {"15", false, false, true}, {"8", false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("kind ") + c.kind + (c.landscape ? " landscape" : "") + (c.discount ? " discount" : ""));
    TestDoc d = TestDoc::Invoice("IT", 1);
    d.document[0] = c.kind;
    d.layout[0] = c.landscape ? "l" : "p";
    // In order: three quantity decimals, prices not cut to two decimals, prices on the delivery
    // note, discount column. The first two make the figures as long as they can be.
    d.switches = {3, 0, c.pricesOnDdt ? 1 : 0, c.discount ? 1 : 0};
    auto& row = d.rows.records[0];
    row["CODICE"] = "ABCDEFGHIJKLMNOPQRST";
    row["QTA"] = "99999999.999";
    row["PREZZO"] = "9999999.99999";
    row["COSTO_S"] = "999999999999.99999";
    row["SCONTOR"] = "50+50+50+50+50+50+50+50";
    const std::string file = tmp_.path() + "wide" + c.kind + ".pdf";
    ASSERT_TRUE(Draw(d, file));
    const std::string bbox = invpdf_test::Run("pdftotext -bbox '" + file + "' - 2>/dev/null");
    struct Word {
      double x0, y0, x1;
      std::string text;
    };
    std::vector<Word> words;
    // The groups are xMin, yMin, xMax and the word itself; yMax is passed over.
    const std::regex re("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)<");
    for (auto it = std::sregex_iterator(bbox.begin(), bbox.end(), re); it != std::sregex_iterator(); ++it) {
      // Reads the match the iterator stands on, so it is made anew in each round.
      const auto mm = [&](int i) { return std::stod((*it)[i]) * 25.4 / 72; };
      words.push_back({mm(1), mm(2), mm(3), (*it)[4]});
    }
    // The row's line, found by its description ("Lastra float 1").
    const auto code = std::find_if(words.begin(), words.end(), [](const Word& w) { return w.text == "float"; });
    ASSERT_NE(code, words.end()) << bbox;
    const std::vector<Column> columns = PrFat::ColumnSet(c.kind, c.landscape, 1, c.pricesOnDdt, c.discount);
    int checked = 0;
    for (const Word& w : words) {
      // Words of one row need not have the same top, since a figure drawn in a smaller font has a
      // lower box; 2.5 mm keeps them together.
      if (std::abs(w.y0 - code->y0) > 2.5) continue;  // another line
      // The first column starts at the 10 mm margin and each next one where the last ended: with
      // widths 25 and 70 the first spans 10 to 35 and the second 35 to 105.
      double x = 10;
      bool inside = false;
      for (const Column& col : columns) {
        // Both ends must lie in the same column, so a word that starts in one and ends in the next
        // fails. The 0.2 mm allow for rounding.
        inside = inside || (w.x0 >= x - 0.2 && w.x1 <= x + col.width + 0.2);
        x += col.width;
      }
      EXPECT_TRUE(inside) << "\"" << w.text << "\" from " << w.x0 << " to " << w.x1 << " mm crosses a column";
      ++checked;
    }
    // The description alone gives three words, so four prove that something beside it was checked
    // and that the loop did not pass on an empty line.
    EXPECT_GE(checked, 4);
  }
}

TEST_F(PrFatDraw, DdtReferenceRowsAndIbanOnlyBankText) {
  TestDoc d = TestDoc::Invoice("IT", 3);
  d.document[0] = "0";
  d.document[1] = "T";
  // The date is stored as year, month, day (20260301) and must come out as 01/03/26. The first two
  // rows share one delivery note; the check asks that its reference is printed, not how often.
  d.rows.records[0]["DDT_NUM"] = "7";
  d.rows.records[0]["DDT_DATA"] = "20260301";
  d.rows.records[1]["DDT_NUM"] = "7";
  d.rows.records[1]["DDT_DATA"] = "20260301";
  d.rows.records[2]["DDT_NUM"] = "*";
  d.header.records[0]["BANCA"] = "IBAN: IT60 X054 2811 1010 0000 0123 456";
  const std::string file = tmp_.path() + "ddt.pdf";
  ASSERT_TRUE(Draw(d, file));
  const std::string text = Text(file);
  EXPECT_NE(text.find("D.D.T. n° 7 del 01/03/26"), std::string::npos) << text;
  // A bank text that starts with its IBAN still prints it.
  EXPECT_NE(text.find("IT60 X054"), std::string::npos);
}

// A sale's columns say price and amount, the discount its percentage, and a
// private customer (tax code, no VAT number) shows no "P.Iva".
TEST_F(PrFatDraw, SalesLabelsDiscountAndAPrivateCustomer) {
  // Kind "0" must use the price labels, so the two cost labels are also checked to be absent.
  TestDoc d = TestDoc::Invoice("IT", 3);
  d.document[0] = "0";
  d.header.records[0]["SCONTO"] = "5";
  d.header.records[0]["PIVA"] = "";
  d.header.records[0]["CF"] = "RSSMRA80A01L219M";
  const std::string file = tmp_.path() + "privato.pdf";
  ASSERT_TRUE(Draw(d, file));
  const std::string text = Squeeze(Text(file));
  EXPECT_NE(text.find("Prezzo U."), std::string::npos) << text;
  EXPECT_NE(text.find("Importo"), std::string::npos);
  EXPECT_EQ(text.find("Costo U."), std::string::npos);
  EXPECT_EQ(text.find("Costo T."), std::string::npos);
  EXPECT_NE(text.find("Sconto % : 5"), std::string::npos) << text;
  EXPECT_NE(text.find("C.F. RSSMRA80A01L219M"), std::string::npos);
  // "P.Iva" alone cannot be searched for, so the check looks for it right behind the customer's
  // tax code.
  EXPECT_EQ(text.find("RSSMRA80A01L219M P.Iva"), std::string::npos);  // the firm's own heading keeps its own
}

TEST_F(PrFatDraw, OrderOfThePartyReservesItsTotalsRows) {
  TestDoc d = TestDoc::Invoice("IT", 1);
  d.document[0] = "5";
  d.document[4] = "Ordine";
  PagePlan plan;
  // Only the plan is of interest, but StPdf has to run for it to be filled.
  ASSERT_TRUE(Draw(d, tmp_.path() + "ord.pdf", &plan));
  // 3 notes + 6 totals + 1 note + 2 payment (portrait) + 5 transport.
  EXPECT_EQ(plan.closingRows, 17);
}

// Goes through the built library as the calling program does, and not through the PrFat class, to
// check what the exported function returns and leaves on disk.
TEST(InvPdfEntry, FailedDrawingLeavesNoFileAndRemovesAnOlderOne) {
  os::SharedLibrary lib;
  ASSERT_TRUE(lib.Open(INVPDF_PATH)) << lib.Error();
  // The compiler cannot compare this type with the exported function; if the signature changes
  // there, it has to be changed here by hand.
  auto StPdf = reinterpret_cast<int (*)(const InvPdfCall*, char*, int)>(lib.Symbol("StPdf"));
  ASSERT_NE(StPdf, nullptr);
  testing_support::TempDir tmp;
  TestDoc d = TestDoc::Invoice("IT", 2);
  d.folder = invpdf_test::ExeFolder();
  d.pictures = tmp.path();
  // A heading logo that is no picture stops the writer.
  std::ofstream(tmp.path() + "tlogo.jpg") << "not a jpeg";
  const std::string file = tmp.path() + "fattura15_2026.pdf";
  // The older file is there before the call, as a failed drawing must not leave it to be taken for
  // the new invoice. The stream is a temporary and closes at the end of this statement, so the
  // text is on disk when StPdf starts.
  std::ofstream(file) << "%PDF-1.3 an older document";
  const InvPdfCall call = d.Call(file);
  char message[256];
  // Any value but 0 means failure, and the reason is then in the message buffer, whose size is
  // passed along.
  EXPECT_NE(StPdf(&call, message, sizeof message), 0);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_NE(std::string(message).size(), 0u);
  // A missing footer logo is not an error.
  fs::remove(tmp.path() + "tlogo.jpg");
  const InvPdfCall again = d.Call(file);
  EXPECT_EQ(StPdf(&again, message, sizeof message), 0) << message;
  EXPECT_TRUE(fs::exists(file));
  // A call of another layout version is refused.
  InvPdfCall wrong = d.Call(file);
  wrong.version = 99;
  EXPECT_NE(StPdf(&wrong, message, sizeof message), 0);
}

}  // namespace
}  // namespace invpdf
