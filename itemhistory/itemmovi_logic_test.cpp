#include "itemhistory/itemmovi_logic.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "base/globals.h"
#include "data/lockr.h"
#include "itemhistory/itemhistory_test_support.h"
#include "items/core/items.h"
#include "items/core/sold_quantity.h"
#include "platform/db/storage_test_util.h"
#include "platform/rt/number.h"

namespace itemhistory {
namespace {

using testsupport::Code;
using testsupport::D;
using testsupport::ItemHistoryTest;
using testsupport::YearFolderSink;

struct RowCase {
  std::string movement;
  std::string name;
  double quantity, net, amount;
  std::string side;
};

// The rows, chart and totals of a year worked out by hand.
TEST_F(ItemHistoryTest, AYearOfMovementsByHand) {
  Year2024();
  ItemHistoryYear h = History("Z");
  h.MATRICI("2024");
  const std::vector<RowCase> expected = {
      {" DDT n° ", "", 1, 0, 0, "§"},  // no header: an empty date sorts first
      {"APERTURA MAGAZZINO 1", "", 7, 2, 14, "V"},
      {"VENDITA Fattura n° 12 del 10/01/24", "ROSSI", 5, 8.1, 40.5, "A"},
      {"VENDITA Nota di Credito n° 3 del 20/01/24", "ROSSI", 2, 10, 20, "A"},
      {"VENDITA DDT n° 8 del 07/02/24", "ROSSI", 1, 20, 20, "A"},
      {"VENDITA Preventivo n° 4 del 09/02/24", "ROSSI", 6, 10, 60, "A"},
      {"ACQUISTO Ordine n° 9 del 10/02/24", "FORNITORE SPA", 10, 3, 30, "V"},
      {"ACQUISTO Fattura n° A/77 del 12/02/24", "FORNITORE SPA", 10, 3, 30, "V"},
      {"SCARICO DDT n° 5 del 01/03/24", "REPARTO", 2, 0, 0, "A"},
      {"SCARICO DDT n° 5 del 01/03/24", "REPARTO", 2, 0, 0, "A"},
      {"Vendita al dettaglio", "BIANCHI Vend. ANNA", 2, 5, 10, "A"},
      {"Vendita al dettaglio", "BIANCHI Vend. ANNA", -1, 5, -5, "A"},
      {"VENDITA Fattura n° 20 del 02/05/24", "ROSSI", 3, 10, 30, "A"},
  };
  const std::vector<MovementRow> rows = h.VisibleRows();
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(expected[i].movement);
    EXPECT_EQ(rows[i].movement, expected[i].movement);
    EXPECT_EQ(rows[i].name, expected[i].name);
    EXPECT_DOUBLE_EQ(rows[i].quantity, expected[i].quantity);
    EXPECT_DOUBLE_EQ(rt::Round(rows[i].netPrice, 5), expected[i].net);
    EXPECT_DOUBLE_EQ(rt::Round(rows[i].amount, 5), expected[i].amount);
    EXPECT_EQ(rows[i].side, expected[i].side);
  }
  EXPECT_TRUE(rows[0].date.IsEmpty());
  EXPECT_EQ(rows[2].discount.substr(0, 5), "10+10");
  EXPECT_EQ(rows[2].unit.substr(0, 2), "PZ");
  EXPECT_EQ(rows[10].unit, "");

  // Today is in March: January to March, then May appended. The chart
  // counts what the sold quantity counts: lines that move stock on a sales
  // reason, the DDT (invoiced or not) in its own month; credit notes and
  // till returns lower their month; orders, purchases and other movements
  // without a sales reason count nothing.
  const std::vector<std::vector<double>> months = {{1, 3}, {2, 5}, {3, 1}, {5, 3}};
  EXPECT_EQ(h.Months(), months);
  const YearTotals& t = h.Totals();
  EXPECT_EQ(t.qtaAcq, 10.0);
  EXPECT_EQ(t.totAcq, 30.0);
  EXPECT_EQ(t.costoMed, 3.0);
  EXPECT_EQ(t.qtaVend, 7.0);
  EXPECT_EQ(t.totVend, 60.5);
  EXPECT_EQ(t.vendMed, 8.64286);
  EXPECT_TRUE(sink_.Entries().empty());
}

// What each rights letter hides: rows of its side and its side's totals.
TEST_F(ItemHistoryTest, RightsHideTheirSide) {
  Year2024();
  struct Case {
    std::string rights;
    size_t rows;
    bool purchases, sales;
  };
  for (const Case& c : std::vector<Case>{{"A", 4, true, false}, {"V", 10, false, true}, {"M", 13, true, true}}) {
    SCOPED_TRACE(c.rights);
    ItemHistoryYear h = History(c.rights);
    h.MATRICI("2024");
    const std::vector<MovementRow> rows = h.VisibleRows();
    EXPECT_EQ(rows.size(), c.rows);
    for (const MovementRow& r : rows) EXPECT_NE(r.side, c.rights);
    EXPECT_EQ(h.Totals().totAcq.has_value(), c.purchases);
    EXPECT_EQ(h.Totals().costoMed.has_value(), c.purchases);
    EXPECT_EQ(h.Totals().qtaVend.has_value(), c.sales);
    EXPECT_EQ(h.Totals().vendMed.has_value(), c.sales);
    EXPECT_EQ(h.Rows().size(), 13u);
  }
}

// A purchase keyed without the supplier's number and date says so plainly.
TEST_F(ItemHistoryTest, APurchaseWithoutTheSuppliersReferencesSaysSo) {
  Year2024();
  const std::string y = folders_.year;
  Add("MOVIDOC", y,
      {{"NUMPROT", std::string("R1")}, {"CAUSALE", std::string("BAN")}, {"DATAPROT", D(2024, 1, 5)},
       {"NOME", std::string("FORNITORE SPA")}});
  Line(y, "NPROT", "R1", Code("10"), 1, 3);
  Add("MOVIDOC", y,
      {{"NUMPROT", std::string("R2")}, {"CAUSALE", std::string("BAF")}, {"DATAPROT", D(2024, 1, 6)},
       {"NUMDOC", std::string("55")}, {"NOME", std::string("FORNITORE SPA")}});
  Line(y, "FPROT", "R2", Code("10"), 1, 3);
  ItemHistoryYear h = History("Z");
  h.MATRICI("2024");
  std::vector<std::string> movements;
  for (const auto& r : h.Rows()) {
    if (r.movement.starts_with("ACQUISTO")) movements.push_back(r.movement);
  }
  EXPECT_NE(std::find(movements.begin(), movements.end(),
                      "ACQUISTO Nota di Credito (senza numero e data del fornitore)"),
            movements.end());
  EXPECT_NE(std::find(movements.begin(), movements.end(), "ACQUISTO Fattura n° 55"), movements.end());
}

// One count of what was sold: an other movement with a sales reason counts
// as the sold quantity counts it, a line that moved no stock (a DDT brought
// in from the till's receipts) counts nothing.
TEST_F(ItemHistoryTest, TheChartCountsWhatTheSoldQuantityCounts) {
  const std::string y = folders_.year;
  const std::string item = Code("10");
  Header(y, "O1", "XVS", D(2024, 1, 8), "1", "REPARTO", "", "RESO A FORNITORE");
  Line(y, "APROT", "O1", item, 3, 0, "", "X");
  Header(y, "O2", "BVD", D(2024, 2, 8), "2", "ROSSI", "V");
  Line(y, "DPROT", "O2", item, 5, 10, "", "R");
  Header(y, "O3", "BVN", D(2024, 3, 8), "3");
  Line(y, "NPROT", "O3", item, 1, 10, "", "C");
  Add("ITEMS", y, {{"CODICE", item}, {"DESCRIZ", std::string("VITE")}});
  ItemHistoryYear h = History("Z");
  h.MATRICI("2024");
  EXPECT_EQ(h.Months(), (std::vector<std::vector<double>>{{1, 3}, {2, 0}, {3, -1}}));
  for (const auto& [side, kind, docKind, m, sold] :
       std::vector<std::tuple<char, char, int, const char*, double>>{{'V', 'S', 0, "X", 2},
                                                                     {'V', 'F', 1, "X", 2},
                                                                     {'V', 'N', 2, "C", -2},
                                                                     {'A', 'F', 1, "X", 0},
                                                                     {'V', 'D', 1, "R", 0},
                                                                     {'V', 'O', 0, "O", 0}})
    EXPECT_EQ(items::SoldQuantity(side, kind, docKind, m, false, 2), sold) << side << kind << docKind << m;
  EXPECT_EQ(items::SoldQuantity('V', 'F', 1, "X", true, 2), 0);  // a product's component
}

// Another year is read from its own folder while the program stays on its
// working year, also while the warning of a missing item is shown.
TEST_F(ItemHistoryTest, APastYearByItsFolder) {
  YearFolderSink boxes;
  rt::ScopedMessageSink guard(boxes);
  Year2024();
  const std::string y = root_.file("2023/");
  Header(y, "Q1", "BVF", D(2023, 12, 1), "40");
  Line(y, "FPROT", "Q1", Code("10"), 4, 2, "", "X");
  ItemHistoryYear h = History("A");
  h.MATRICI("2023");
  ASSERT_EQ(h.Rows().size(), 1u);
  EXPECT_EQ(h.Rows()[0].movement, "VENDITA Fattura n° 40 del 01/12/23");
  ASSERT_EQ(h.Months().size(), 12u);
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(h.Months()[m - 1], (std::vector<double>{double(m), m == 12 ? 4.0 : 0.0}));
  // Missing from 2023's items: six zeros, the hidden side too, and a warning.
  const YearTotals& t = h.Totals();
  for (const std::optional<double>& v : {t.qtaAcq, t.totAcq, t.costoMed, t.qtaVend, t.totVend, t.vendMed})
    EXPECT_EQ(v, 0.0);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "Articolo [10] VITE\rinesistente nell'anno 2023");
  EXPECT_EQ(boxes.yearFolders[0], folders_.year);
  EXPECT_EQ(boxes.tableYears[0], folders_.year);
  EXPECT_EQ(shell::Glob().yearFolder, folders_.year);

  // Back to 2024: its own figures again.
  h.MATRICI("2024");
  EXPECT_EQ(h.Rows().size(), 13u);
  EXPECT_EQ(h.Totals().qtaAcq, 10.0);

  // Without a description the totals are left as they were, without a box.
  ItemHistoryYear nameless = History("Z", "");
  nameless.MATRICI("2023");
  EXPECT_FALSE(nameless.Totals().qtaAcq.has_value());
  EXPECT_EQ(boxes.texts.size(), 1u);
}

class SupplierSaveTest : public ItemHistoryTest {
 protected:
  uint32_t AddItem(const char* code, const char* kind, const char* supplier) {
    items::ITEMS t;
    EXPECT_TRUE(t.Append());
    t.PutText("CODICE", Code(code));
    t.PutText("TIPO", kind);
    t.PutText("FORN_PRE", supplier);
    EXPECT_TRUE(t.Commit());
    t.Unlock();
    return t.RecNo();
  }
  std::string StoredSuppliers() {
    const auto read = storage_test::RunPython(root_, R"PY(
import sys, dbfread
for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):
    print(r['CODICE'].strip(), r['TIPO'], '[' + r['FORN_PRE'] + ']')
)PY",
                                              folders_.year + "items.tdz");
    EXPECT_EQ(read.exitCode, 0) << read.output;
    return read.output;
  }
};

TEST_F(SupplierSaveTest, AComplexItemKeepsItsStoredSupplier) {
  const uint32_t complex = AddItem("1", "C", "ACME SRL");
  const uint32_t plain = AddItem("2", "I", "VECCHIO");
  items::ITEMS table;
  EXPECT_TRUE(SaveSupplier(table, complex, ""));
  EXPECT_TRUE(SaveSupplier(table, plain, "FORNITORE CON UN NOME MOLTO LUNGO SRL"));
  EXPECT_EQ(StoredSuppliers(), "1 C [ACME SRL]\n2 I [FORNITORE CON UN NOME MOLTO LU]\n");
  EXPECT_TRUE(sink_.Entries().empty());

  // Held by another workstation: a warning, nothing stored.
  items::ITEMS other;
  ASSERT_TRUE(other.GoTo(plain));
  ASSERT_TRUE(data::LOCKR(other));
  EXPECT_FALSE(SaveSupplier(table, plain, "ALTRO"));
  data::UNLOCKR(other);
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning),
            std::vector<std::string>{"L' articolo è utilizzato da un altro operatore !\rRiprovare il salvataggio più tardi."});
  EXPECT_NE(StoredSuppliers().find("2 I [FORNITORE CON UN NOME MOLTO LU]"), std::string::npos);
}

}  // namespace
}  // namespace itemhistory
