/*
 * Checks the yearly computation against small sets of documents and lines written to real tables
 * in temporary year folders. The fixture adds a 2023 folder and fixes today's date; AddDoc and
 * AddLine fill the tables, and each test then runs MATRICI and compares lists, totals and months.
 * One test covers a mixed sales year in both chart modes, another covers a past year, an empty
 * side and a subject without documents. A parameterised test takes single documents to pin down
 * how kind and state affect each figure.
 */
#include "registry/anamovi_logic.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "registry/registry_test_support.h"

namespace anamovi_logic_test {

using registry::ActivityYear;

// One value may fill two fields: `dataprot` becomes both dates of the header, and `numprot` both
// its numbers.
struct Doc {
  const char* nome;
  const char* causale;
  const char* stato;
  rt::Date dataprot;
  const char* numprot;
  double importo, spese, iva, sconto;
};
// The last two members default to "", so an ordinary line needs just its protocol number, code and
// quantity.
struct Line {
  const char* numprot;
  const char* code;
  double qta;
  const char* tipo = "";
  const char* noV = "";
};

class AnamoviTest : public registry::testsupport::RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    // The folder has to exist before tables can be made in it.
    std::filesystem::create_directory(root_.file("2023"));
    data::testsupport::MakeTables(folders_, {"GIORMAG"});
    data::testsupport::MakeTables({folders_.data, folders_.program, root_.file("2023/")}, {"MOVIDOC", "GIORMAG"});
  }
  void AddDoc(const std::string& folder, const Doc& d) {
    auto t = data::OpenTable("MOVIDOC", folder);
    ASSERT_TRUE(t->Append());
    // NUMDOC gets a leading blank, so the expected descriptions also show that the number is
    // trimmed.
    ASSERT_TRUE(t->PutText("NOME", d.nome) && t->PutText("CAUSALE", d.causale) && t->PutText("STATO", d.stato) &&
                t->FieldPut("DATAPROT", d.dataprot) && t->FieldPut("DATADOC", d.dataprot) &&
                t->PutText("NUMDOC", std::string(" ") + d.numprot) && t->PutText("NUMPROT", d.numprot) &&
                t->PutNum("IMPORTO", d.importo) && t->PutNum("SPESE", d.spese) && t->PutNum("IVA", d.iva) &&
                t->PutNum("SCONTO", d.sconto));
    ASSERT_TRUE(t->Commit());
    t->Unlock();
  }
  // `protField` names the field that ties the line to its document, and must fit the document's
  // kind: FPROT, NPROT or DPROT.
  void AddLine(const std::string& folder, const char* protField, const Line& l) {
    auto t = data::OpenTable("GIORMAG", folder);
    ASSERT_TRUE(t->Append());
    ASSERT_TRUE(t->PutText(protField, l.numprot) && t->PutText("CODICE", l.code) && t->PutNum("QTA", l.qta) &&
                t->PutText("TIPO", l.tipo) && t->PutText("NO_V", l.noV) &&
                t->PutText("DESCRIZ", std::string("Articolo ") + l.code) &&
                t->PutText("NEXTRIG", std::to_string(++nextLine_)));
    ASSERT_TRUE(t->Commit());
    t->Unlock();
  }
  static rt::Date D(int y, int m, int d) { return rt::Date::FromYmd(y, m, d); }

  // Counts up over all lines a test adds, giving each its own NEXTRIG.
  int nextLine_ = 0;
  // Fixed, so that the 2024 chart has five months on whatever day the tests run.
  const rt::Date today_ = D(2024, 5, 15);
};

// One sales year of a customer: which documents are listed, totalled and
// charted, what the item rows hold, and the chart of each mode.
TEST_F(AnamoviTest, SalesYearOfACustomer) {
  const std::string y = folders_.year;
  // Net 110 - 10 = 100, total 110 + 22 = 132.
  AddDoc(y, {"ROSSI", "BVF", "", D(2024, 1, 10), "P1", 110, 10, 22, 0});
  AddLine(y, "FPROT", {"P1", "10", 2});
  AddLine(y, "FPROT", {"P1", "100", 1});
  AddLine(y, "FPROT", {"P1", "10", 5, "S"});  // an expense line never counts
  // Without a code, this line must end up in the "-" row.
  AddLine(y, "FPROT", {"P1", "", 3});
  // A credit note of total 50 + 11 = 61, which has to be subtracted from the sums.
  AddDoc(y, {"ROSSI", "BVN", "", D(2024, 2, 20), "P2", 50, 0, 11, 0});
  AddLine(y, "NPROT", {"P2", "10", 1});
  // The 10 percent discount brings the total to 27, while net and chart keep 30.
  AddDoc(y, {"ROSSI", "BVD", "", D(2024, 3, 5), "P3", 30, 0, 0, 10});
  AddLine(y, "DPROT", {"P3", "10", 4});
  AddLine(y, "DPROT", {"P3", "100", 7, "", "X"});  // charted for its item, not in the item rows
  AddDoc(y, {"ROSSI", "BVD", "V", D(2024, 3, 6), "P4", 99, 0, 0, 0});   // invoiced DDT
  AddDoc(y, {"ROSSI", "BVO", "V", D(2024, 3, 7), "P5", 99, 0, 0, 0});   // fulfilled order
  AddDoc(y, {"ROSSI", "BVO", "", D(2024, 3, 8), "P6", 99, 0, 0, 0});    // open order
  AddDoc(y, {"ROSSI", "BVO", "Z", D(2024, 3, 9), "P7", 99, 0, 0, 0});   // cancelled order
  AddDoc(y, {"ROSSI", "BVF", "", D(2024, 4, 1), "P8", 20, 20, 0, 0});   // only expenses
  AddDoc(y, {"ROSSI", "BVF", "", D(2024, 7, 1), "P9", 1000, 0, 0, 0});  // after today's month
  AddDoc(y, {"ROSSI", "BAF", "", D(2024, 1, 2), "PA", 500, 0, 0, 0});   // a purchase
  // A longer name that begins with the subject's own must stay outside the scope.
  AddDoc(y, {"ROSSI MARIO", "BVF", "", D(2024, 1, 3), "PB", 700, 0, 0, 0});

  ActivityYear a(registry::NomeKey("ROSSI"), "V", root_.path(), today_);
  a.MATRICI("2024", true, false);
  std::vector<std::string> listed;
  for (const auto& d : a.Documents()) listed.push_back(d.description);
  // P4 and P5 are missing because of state "V", PA because it is a purchase and PB because it
  // belongs to another name.
  EXPECT_EQ(listed, (std::vector<std::string>{"Fattura n° P1 del 10/01/24", "Nota di Credito n° P2 del 20/02/24",
                                              "DDT n° P3 del 05/03/24", "Ordine n° P6 del 08/03/24",
                                              "Annullato n° P7 del 09/03/24", "Fattura n° P8 del 01/04/24",
                                              "Fattura n° P9 del 01/07/24"}));
  EXPECT_DOUBLE_EQ(a.Documents()[1].net, 50);  // a credit note is listed positive
  EXPECT_DOUBLE_EQ(a.Documents()[2].total, 27);
  // P9 counts in the totals with its 1000, although the chart leaves it out.
  EXPECT_DOUBLE_EQ(a.NetTotal(), 100 - 50 + 30 + 0 + 1000);
  EXPECT_DOUBLE_EQ(a.ExpensesTotal(), 10 + 20);
  EXPECT_DOUBLE_EQ(a.GrandTotal(), 132 - 61 + 27 + 20 + 1000);
  // April is 0 since P8 has a net of 20 - 20, and there is no sixth entry for P9's July to fall
  // into.
  EXPECT_EQ(a.Months(), (std::vector<double>{100, -50, 30, 0, 0}));
  ASSERT_EQ(a.Items().size(), 3u);
  EXPECT_EQ(rt::RTrim(a.Items()[0].code), "10");
  // The credit note's quantity is added here, not subtracted, and the 5 of the "S" line is left
  // out.
  EXPECT_DOUBLE_EQ(a.Items()[0].quantity, 2 + 1 + 4);
  EXPECT_EQ(rt::RTrim(a.Items()[1].code), "100");
  // Just the invoice line counts; the 7 pieces with NO_V filled do not.
  EXPECT_DOUBLE_EQ(a.Items()[1].quantity, 1);
  // Eleven blanks and a dash, the stored form that SelectItem is given below.
  EXPECT_EQ(a.Items()[2].code, "           -");
  EXPECT_EQ(a.Items()[2].description, "FUORI MAGAZZINO");
  EXPECT_EQ(a.ChartTitle(), "Vendite mensili");

  // Quantity mode: the first item by default, then each chosen one alone.
  const struct {
    // "" falls back to the first row, code "10": 2 invoiced, 1 credited, 4 delivered gives 2, -1,
    // 4. Code "100" gets 1 in January and 7 in March from the NO_V line.
    std::string select;
    std::vector<double> months;
  } quantities[] = {{"", {2, -1, 4, 0, 0}}, {a.Items()[1].code, {1, 0, 7, 0, 0}}, {"           -", {3, 0, 0, 0, 0}}};
  for (const auto& q : quantities) {
    a.SelectItem(q.select);
    // No rebuild: the selection changes the chart, and the seven documents must still be there
    // afterwards.
    a.MATRICI("2024", false, true);
    EXPECT_EQ(a.Months(), q.months) << q.select;
    EXPECT_EQ(a.Documents().size(), 7u);
  }
}

TEST_F(AnamoviTest, OtherYearsAndSides) {
  AddDoc(root_.file("2023/"), {"ROSSI", "BVF", "", D(2023, 12, 1), "Q1", 40, 0, 0, 0});
  AddDoc(root_.file("2023/"), {"ROSSI", "BAF", "", D(2023, 6, 1), "Q2", 15, 0, 0, 0});
  ActivityYear customer(registry::NomeKey("ROSSI"), "V", root_.path(), today_);
  customer.MATRICI("2023", true, false);
  std::vector<double> months(12, 0.0);
  // December is index 11; a past year has all twelve months although today is in May.
  months[11] = 40;
  EXPECT_EQ(customer.Months(), months);

  // Neither customer nor supplier: both sides, under the purchases' title.
  ActivityYear neither(registry::NomeKey("ROSSI"), "", root_.path(), today_);
  neither.MATRICI("2023", true, false);
  EXPECT_EQ(neither.Documents().size(), 2u);
  // The sale of 40 and the purchase of 15 are both added with a positive sign.
  EXPECT_DOUBLE_EQ(neither.NetTotal(), 55);
  EXPECT_EQ(neither.ChartTitle(), "Acquisti mensili");

  // A subject without documents: empty lists, zero totals, a zero chart.
  ActivityYear none(registry::NomeKey("NESSUNO"), "A", root_.path(), today_);
  none.MATRICI("2024", true, false);
  EXPECT_TRUE(none.Documents().empty() && none.Items().empty());
  // Five zeros, not an empty vector: the chart keeps its length without documents.
  EXPECT_EQ(none.Months(), std::vector<double>(5, 0.0));
  EXPECT_DOUBLE_EQ(none.GrandTotal(), 0);
}

// One document at a time: whether it is listed and under which word, and
// what it adds to the three totals and to its month of the chart.
struct TotalsCase {
  const char* causale;
  const char* stato;
  rt::Date dataprot;
  double importo, spese, iva, sconto;
  const char* listedAs;  // "" when not listed
  // Expected totals, then the expected second entry of the five-month chart.
  double net, expenses, grand, february;
};

// Takes the tables and helpers from AnamoviTest; gtest creates a new fixture object for each case.
class AnamoviTotalsTest : public AnamoviTest, public ::testing::WithParamInterface<TotalsCase> {};

TEST_P(AnamoviTotalsTest, OneDocument) {
  const TotalsCase& c = GetParam();
  AddDoc(folders_.year, {"ROSSI", c.causale, c.stato, c.dataprot, "P1", c.importo, c.spese, c.iva, c.sconto});
  ActivityYear a(registry::NomeKey("ROSSI"), "V", root_.path(), today_);
  a.MATRICI("2024", true, false);
  if (std::string(c.listedAs).empty()) {
    EXPECT_TRUE(a.Documents().empty());
  } else {
    ASSERT_EQ(a.Documents().size(), 1u);
    // Cuts the description before " n° ", leaving the kind word, such as "Nota di Credito".
    EXPECT_EQ(a.Documents()[0].description.substr(0, a.Documents()[0].description.find(" n° ")), c.listedAs);
  }
  EXPECT_DOUBLE_EQ(a.NetTotal(), c.net);
  EXPECT_DOUBLE_EQ(a.ExpensesTotal(), c.expenses);
  EXPECT_DOUBLE_EQ(a.GrandTotal(), c.grand);
  std::vector<double> months(5, 0.0);
  // The other four months must stay at zero, which would also expose an amount put in the wrong
  // month.
  months[1] = c.february;
  EXPECT_EQ(a.Months(), months);
}

const rt::Date kFeb = rt::Date::FromYmd(2024, 2, 10);
// The pairs that differ just in state are the point: "V" leaves an invoice unchanged but removes a
// transport document or an order. The credit note mirrors the first invoice with negative figures:
// -100, -10, -132. The July invoice reaches the totals with 40 and leaves February at 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnamoviTotalsTest,
    ::testing::Values(TotalsCase{"BVF", "", kFeb, 110, 10, 22, 0, "Fattura", 100, 10, 132, 100},
                      TotalsCase{"BVF", "V", kFeb, 110, 10, 22, 0, "Fattura", 100, 10, 132, 100},
                      TotalsCase{"BVN", "", kFeb, 110, 10, 22, 0, "Nota di Credito", -100, -10, -132, -100},
                      TotalsCase{"BVD", "", kFeb, 30, 0, 0, 10, "DDT", 30, 0, 27, 30},
                      TotalsCase{"BVD", "V", kFeb, 30, 0, 0, 10, "", 0, 0, 0, 0},
                      TotalsCase{"BVO", "", kFeb, 50, 0, 0, 0, "Ordine", 0, 0, 0, 0},
                      TotalsCase{"BVO", "Z", kFeb, 50, 0, 0, 0, "Annullato", 0, 0, 0, 0},
                      TotalsCase{"BVO", "V", kFeb, 50, 0, 0, 0, "", 0, 0, 0, 0},
                      TotalsCase{"BVF", "", kFeb, 20, 20, 0, 0, "Fattura", 0, 20, 20, 0},
                      TotalsCase{"BVF", "", rt::Date::FromYmd(2024, 7, 1), 40, 0, 0, 0, "Fattura", 40, 0, 40, 0},
                      TotalsCase{"BAF", "", kFeb, 40, 0, 0, 0, "", 0, 0, 0, 0}));

}  // namespace anamovi_logic_test
