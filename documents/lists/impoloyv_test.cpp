/*
 * Checks the receipt import at two levels. ReceiptParse feeds text straight to ParseReceipts and
 * needs no tables; the ImportTest cases build a small year of data, write a file through Import
 * and then read the resulting documents, rows and messages back from the tables. The fixture's
 * customers and items are chosen so that a wrong match or a wrong price list shows up as a
 * different name or total.
 */
#include "documents/lists/impoloyv.h"

#include <fstream>

#include "base/globals.h"
#include "documents/lines/elimov.h"
#include "documents/lines/giormag.h"
#include "documents/lines/rate_groups.h"
#include "documents/lists/lists_test_support.h"
#include "documents/store/savedoc.h"
#include "items/core/items.h"
#include "platform/rt/number.h"
#include "registry/anagrafi.h"
#include "tables/core/iva.h"

namespace documents::lists {
namespace {

constexpr char kHeading[] = "data,numero,a,b,c,d,e,f,g,h,i,l,articoli,m,n,o,cliente\n";

// A line of the file: date, number, the item list in field 13 (or quoted
// when it holds commas), the customer in field 17.
std::string Line(const std::string& date, const std::string& number, const std::string& items,
                 const std::string& customer) {
  // Quoted only when the list holds a comma, so both ways of giving the items are exercised. The
  // eleven commas after the number put the list at index 12, and the four after it put the
  // customer at index 16.
  const bool quote = items.find(',') != std::string::npos;
  return date + "," + number + ",,,,,,,,,,," + (quote ? "\"" + items + "\"" : items) + ",,,," + customer + "\n";
}

TEST(ReceiptParse, ReadsFieldsQuotedListsAndRefusesWhatIsNoReceipt) {
  const ReceiptFile f = ParseReceipts(
      std::string(kHeading) + Line("05/03/24 10:12", "17", "2 x pane comune, 1 x latte", "ROSSI p.iva:0123") +
      "\r\n" + Line("06/03/24", "18", "3 x olio", "") +
      "07/03/24,19,,,,,,,,,,,1 x sale,,,,BIANCHI p.iva:1\n");
  // The streamed text is evaluated only when the assertion fails, so badLines[0] is not read from
  // an empty list.
  ASSERT_TRUE(f.badLines.empty()) << f.badLines[0];
  ASSERT_EQ(f.receipts.size(), 3u);
  const Receipt& a = f.receipts[0];
  EXPECT_EQ(a.line, 2);
  // The day comes first in the file, and the time written after the date is ignored.
  EXPECT_EQ(a.date, rt::Date::FromYmd(2024, 3, 5));
  EXPECT_EQ(a.number, "17");
  EXPECT_EQ(a.customer, "ROSSI");
  ASSERT_EQ(a.items.size(), 2u);
  EXPECT_EQ(a.items[0].description, "PANE COMUNE");
  EXPECT_EQ(a.items[0].quantity, 2);
  EXPECT_EQ(a.items[1].description, "LATTE");
  EXPECT_EQ(f.receipts[1].line, 4);  // the blank line counts
  EXPECT_EQ(f.receipts[1].customer, "DDT 18 del 06/03/24 SENZA CLIENTE");
  // Without a quoted text the items come from field 13.
  ASSERT_EQ(f.receipts[2].items.size(), 1u);
  EXPECT_EQ(f.receipts[2].items[0].description, "SALE");
  EXPECT_EQ(f.receipts[2].customer, "BIANCHI");

  struct Bad {
    std::string line;
    std::string reason;
  };
  // One case for each reason a line can be refused. The long number has 16 characters, one more
  // than fits; the customer " p.iva:0123" has nothing before the mark; "2 x " has a quantity but
  // no description.
  const Bad bad[] = {
      {"05/03/24,1,2 x pane\n", "campi insufficienti"},
      {Line("05/03/24", "1", "2 x \"pane", "ROSSI"), "virgolette non chiuse"},
      {Line("31/02/24", "1", "2 x pane", "ROSSI"), "data non valida"},
      {Line("05/03/24", "1234567890123456", "2 x pane", "ROSSI"), "più lungo di 15"},
      {Line("05/03/24", "1", "pane", "ROSSI"), "articolo senza quantità"},
      {Line("05/03/24", "1", "due x pane", "ROSSI"), "quantità non valida"},
      {Line("05/03/24", "1", "2 x ", "ROSSI"), "descrizione"},
      {Line("05/03/24", "1", "2 x pane", " p.iva:0123"), "ragione sociale"},
      {Line("05/03/24", " ", "2 x pane", "ROSSI"), "numero"},
  };
  for (const Bad& b : bad) {
    // A valid receipt stands before the refused line, so the refusal must carry number 3, and
    // exactly one line may be refused.
    const ReceiptFile r = ParseReceipts(std::string(kHeading) + Line("05/03/24", "9", "1 x sale", "ROSSI") + b.line);
    ASSERT_EQ(r.badLines.size(), 1u) << b.line;
    EXPECT_EQ(r.badLines[0].rfind("riga 3: ", 0), 0u) << r.badLines[0];
    EXPECT_NE(r.badLines[0].find(b.reason), std::string::npos) << r.badLines[0];
  }
}

// Gives each test its own tables, with two customers whose names begin alike and two items priced
// differently in lists 1 and 2.
class ImportTest : public testsupport::ListsTest {
 protected:
  void SetUp() override {
    MakeYear({"ANAGRAFI", "ITEMS", "MOVIDOC", "GIORMAG", "NPRO", "IVA", "TSCONTI", "QTASEDE", "DOC", "EXTRIG", "COPA",
              "LOCK"});
    MakeCounters();
    // This customer buys from list 2 and the next from list 1, so pricing with the wrong list
    // changes the totals: bread costs 8 in list 2 and 10 in list 1.
    AddCustomer("ROSSI", "PANETTERIA ROSSI", "2", 0);
    AddCustomer("ROSSI2", "PANETTERIA ROSSI SRL", "1", 0);
    AddItem("P1", "PANE COMUNE", 10, 8);
    AddItem("L1", "LATTE", 2, 1.5);
    // The import looks up the rate of an item's VAT code in this table, so code "10" must exist
    // with its 10 percent.
    tables::IVA iva;
    ASSERT_TRUE(iva.Append());
    iva.COD_IVA("10");
    iva.ALIQUOTA(10);
    ASSERT_TRUE(iva.Commit());
    iva.Unlock();
  }
  void AddCustomer(const std::string& nome, const std::string& ragsoc, const std::string& list, double sconto) {
    registry::ANAGRAFI a;
    // A failed ASSERT leaves only this helper, not the test that called it; the same holds for
    // AddItem.
    ASSERT_TRUE(a.Append());
    a.NOME(nome);
    a.RAGSOC(ragsoc);
    a.T1("X");
    a.LISTINO(list);
    a.SCONTO(sconto);
    a.COD_IVA("");
    ASSERT_TRUE(a.Commit());
    a.Unlock();
  }
  void AddItem(const std::string& code, const std::string& descr, double list1, double list2) {
    items::ITEMS it;
    ASSERT_TRUE(it.Append());
    it.CODICE(code);
    it.DESCRIZ(descr);
    it.TIPO("I");
    it.UNITA("PZ");
    it.LISTINO1(list1);
    it.LISTINO2(list2);
    it.COD_IVA("10");
    it.ALI_IVA(10);
    it.COSTO_ULT(1);
    ASSERT_TRUE(it.Commit());
    it.Unlock();
  }
  std::string Import(const std::string& content) {
    const std::string path = root_.file("scontrini.csv");
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before it is read. A second call replaces the file.
    std::ofstream(path, std::ios::binary) << kHeading << content;
    return IMPOLOYV(path);
  }
  // Takes the table as a temporary because the walk leaves it at the end, where it is of no
  // further use.
  static int Count(data::DataTable&& t) {
    int n = 0;
    for (t.GoTop(); !t.Eof(); t.Skip(1)) ++n;
    return n;
  }
};

TEST_F(ImportTest, AMalformedLineImportsNothingAndIsNamed) {
  // The first receipt is valid and its customer exists, so the empty tables below show that one
  // bad line holds back good ones too.
  const std::string message = Import(Line("05/03/24", "1", "2 x pane comune", "PANETTERIA ROSSI p.iva:1") +
                                     Line("05/03/24", "2", "pane comune", "PANETTERIA ROSSI p.iva:1") +
                                     "05/03/24,3\n");
  EXPECT_NE(message.find("riga 3: articolo senza quantità"), std::string::npos) << message;
  EXPECT_NE(message.find("riga 4: campi insufficienti"), std::string::npos) << message;
  EXPECT_EQ(Count(MOVIDOC({}, true, true)), 0);
  EXPECT_EQ(Count(GIORMAG({}, true, true)), 0);
  // The protocol counter is untouched as well: the file was refused before a number was taken.
  EXPECT_EQ(rt::AllTrim(Counter(1)), "0");
}

TEST_F(ImportTest, WritesADdtPerReceiptWithTheCustomersPricesOnceOnly) {
  // Butter is unknown and appears in both receipts, yet the message names it once.
  const std::string file = Line("05/03/24", "17", "2 x pane comune, 3 x latte, 1 x burro", "PANETTERIA ROSSI p.iva:1") +
                           Line("05/03/24", "18", "1 x burro", "PANETTERIA ROSSI p.iva:1");
  const std::string first = Import(file);
  EXPECT_EQ(first, "L'articolo:\r- BURRO\rnon esiste in magazzino!");

  MOVIDOC h({}, true, true);
  h.SetOrder("CDOC");
  ASSERT_TRUE(h.Seek(db::Value("BVD" + rt::PadL("17", 15))));
  EXPECT_EQ(rt::AllTrim(h.NOME()), "ROSSI");
  EXPECT_EQ(h.STATO(), "R");
  EXPECT_EQ(h.DATADOC(), rt::Date::FromYmd(2024, 3, 5));
  // List 2 of the customer found by its NOME: 2 x 8 + 3 x 1.5.
  EXPECT_DOUBLE_EQ(h.IMPORTO(), 20.5);
  // 10 percent of 20.50.
  EXPECT_DOUBLE_EQ(h.IVA(), 2.05);
  const std::string protocol = h.NUMPROT();
  GIORMAG g({}, true, true);
  g.SetOrder("DPROT");
  std::vector<std::string> rows;
  for (g.Seek(db::Value(protocol)); !g.Eof() && g.DPROT() == protocol; g.Skip(1)) {
    // The row number is what follows the 12 characters of the protocol key in NEXTRIG, blanks
    // included, hence the spaces in the expected texts.
    rows.push_back(rt::AllTrim(g.CODICE()) + " " + rt::Str(g.QTA(), 4, 0) + " " + g.NEXTRIG().substr(12));
    EXPECT_EQ(rt::AllTrim(g.M()), "");  // no stock moved, none to count or give back
  }
  // Two rows, numbered without a gap; the unknown third item leaves none.
  EXPECT_EQ(rows, (std::vector<std::string>{"P1    2     1", "L1    3     2"}));
  // A receipt whose items are all unknown is recorded with no rows.
  ASSERT_TRUE(h.Seek(db::Value("BVD" + rt::PadL("18", 15))));
  EXPECT_DOUBLE_EQ(h.IMPORTO(), 0);

  // The same file again: nothing new, and the items of the skipped receipts
  // are not listed again.
  EXPECT_EQ(Import(file), "");
  EXPECT_EQ(Count(MOVIDOC({}, true, true)), 2);
  EXPECT_EQ(Count(GIORMAG({}, true, true)), 2);
}

// A receipt's DDT stores the totals its lines give, as the form stores a
// DDT typed by hand: the VAT of each rate on the rate's sum (30.50 at 10 %
// is 3.05, where each row's own would add up to 3.06), the amount the
// print adds up from its lines, and the decimals they were priced with.
TEST_F(ImportTest, AReceiptsDdtStoresItsTotalsAsTheFormDoes) {
  // The list 2 prices are picked to make rounding visible: 10 percent of 10.25 and of 20.25 is
  // 1.025 and 2.025, which rounded row by row give 1.03 and 2.03.
  AddItem("A1", "ALFA", 20, 10.25);
  AddItem("B1", "BETA", 40, 20.25);
  EXPECT_EQ(Import(Line("05/03/24", "20", "1 x alfa, 1 x beta", "PANETTERIA ROSSI p.iva:1")), "");
  MOVIDOC h({}, true, true);
  h.SetOrder("CDOC");
  ASSERT_TRUE(h.Seek(db::Value("BVD" + rt::PadL("20", 15))));
  EXPECT_DOUBLE_EQ(h.IMPORTO(), 30.5);
  EXPECT_DOUBLE_EQ(h.IVA(), 3.05);
  EXPECT_EQ(h.DECIMALI(), DecimalsText(pricing::SettingsDecimals()));
  double printed = 0;
  // Adds up the taxable amounts as regrouped from the stored rows, so this compares the header
  // with its rows and not with a figure worked out here.
  for (const VatGroup& g : RateGroups("BVD", h.NUMPROT(), StoredDecimals(h))) printed += g.taxable;
  EXPECT_DOUBLE_EQ(printed, h.IMPORTO());
}

// The import moved no stock: deleting its DDT gives none back.
TEST_F(ImportTest, ADdtImportedFromReceiptsIsDeletedWithoutRaisingStock) {
  {
    // The inner block closes this table before the import opens its own. The stock of 20 is set by
    // hand, as AddItem gives none.
    items::ITEMS it;
    it.SetOrder("CODICE");
    ASSERT_TRUE(it.Seek(db::Value(rt::PadR("P1", 20))));
    ASSERT_TRUE(it.RLock());
    it.GIACENZA(20);
    ASSERT_TRUE(it.Commit());
    it.Unlock();
  }
  ASSERT_EQ(Import(Line("05/03/24", "17", "2 x pane comune", "PANETTERIA ROSSI p.iva:1")), "");
  MOVIDOC h;
  h.SetOrder("CDOC");
  ASSERT_TRUE(h.Seek(db::Value("BVD" + rt::PadL("17", 15))));
  shell::Glob().rightsLetter = "Z";
  // Queued before the deletion, so that the question it asks finds its answer ready.
  sink_.AnswerNext(true);
  ASSERT_TRUE(ELIMOV(h, "B", "V", "D"));
  items::ITEMS it({}, true, true);
  it.SetOrder("CODICE");
  ASSERT_TRUE(it.Seek(db::Value(rt::PadR("P1", 20))));
  // Still 20: giving back the 2 pieces of the receipt would have made it 22.
  EXPECT_EQ(it.GIACENZA(), 20);
  EXPECT_EQ(Count(GIORMAG({}, true, true)), 0);
}

TEST_F(ImportTest, CustomersAreMatchedWholeAndReported) {
  // Four receipts, one importable: a partial name, an unknown name, no customer at all, and a full
  // name that continues another customer's.
  const std::string message = Import(Line("05/03/24", "1", "1 x latte", "PANETTERIA p.iva:1") +
                                     Line("05/03/24", "2", "1 x latte", "VERDI p.iva:1") +
                                     Line("05/03/24", "3", "1 x latte", "") +
                                     Line("05/03/24", "4", "1 x latte", "PANETTERIA ROSSI SRL p.iva:1"));
  // "PANETTERIA" is the beginning of two names: it is no customer.
  EXPECT_EQ(message,
            "I Clienti:\r- PANETTERIA\r- VERDI\r- DDT 3 del 05/03/24 SENZA CLIENTE\rnon esistono");
  MOVIDOC h({}, true, true);
  // Only receipt 4 became a document, so the first record is the one to check; ROSSI2 shows that
  // the longer name was not taken for the shorter.
  ASSERT_EQ(Count(MOVIDOC({}, true, true)), 1);
  h.GoTop();
  EXPECT_EQ(rt::AllTrim(h.NOME()), "ROSSI2");
}

TEST_F(ImportTest, OneMissingCustomerAndOneMissingItem) {
  // With one entry in each list the singular wording is used, and a line break joins the two
  // sections. The second receipt has a known customer, so only its item is reported.
  EXPECT_EQ(Import(Line("05/03/24", "1", "1 x latte", "VERDI p.iva:1") +
                   Line("05/03/24", "2", "1 x miele", "PANETTERIA ROSSI p.iva:1")),
            "Il Cliente:\r- VERDI\rnon esiste in anangrafica!\rL'articolo:\r- MIELE\rnon esiste in magazzino!");
}

TEST_F(ImportTest, OnlyTheHeadingOrAnUnreadableFile) {
  // A heading without receipts is no error: the answer is empty and nothing is written, unlike a
  // path that cannot be opened.
  EXPECT_EQ(Import(""), "");
  EXPECT_EQ(Count(MOVIDOC({}, true, true)), 0);
  const std::string missing = root_.file("nessuno.csv");
  EXPECT_EQ(IMPOLOYV(missing), "Errore in lettura del file: " + missing + " !");
}

}  // namespace
}  // namespace documents::lists
