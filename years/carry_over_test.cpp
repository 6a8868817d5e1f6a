#include "years/carry_over.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "data/year_making.h"
#include "items/core/items.h"
#include "warehouse/stock/inventario.h"
#include "years/years_test_support.h"

namespace years {
namespace {

using testsupport::Row;

class CarryOverTest : public testsupport::TwoYearsTest {
 protected:
  void Header(const std::string& protocol, const std::string& causale, const std::string& stato,
              const std::string& a = "") {
    Add(previous_, "MOVIDOC", {{"NUMPROT", P(protocol)}, {"CAUSALE", causale}, {"STATO", stato}, {"A", a}});
  }
  // A line of an order ("OPROT") or movement ("APROT") with its extended row.
  void Line(const char* field, const std::string& protocol, const std::string& row, const std::string& code) {
    const std::string key = P(protocol) + row;
    Add(previous_, "GIORMAG", {{field, P(protocol)}, {"NEXTRIG", key}, {"CODICE", code}});
    Add(previous_, "EXTRIG", {{"NRIGA", key}});
  }
  CarryReport Run() { return INI_ANNO(previous_, folders_.year, "2023"); }
};

// An open movement numbered 1 and open orders 50 and 120: the orders take 1
// and 2, the movement 3. Order 50's new number is the movement's old one, and
// its new line key the movement line's old key: each row still moves once,
// with its own document.
TEST_F(CarryOverTest, OverlappingProtocolsMoveEachRowOnce) {
  Header("1", "SAC", "R", "X");
  Line("APROT", "1", "00001", "MOV");
  Header("50", "BVO", "R");
  Line("OPROT", "50", "00001", "ORD50A");
  Line("OPROT", "50", "00002", "ORD50B");
  Add(previous_, "COPA", {{"NUMPROT", P("50")}});
  Header("120", "BAO", "R");
  Line("OPROT", "120", "00001", "ORD120");
  // Not carried: a quote, a fulfilled and a cancelled order, a closed
  // movement, an open invoice.
  Header("60", "BVO", "G");
  Header("70", "BVO", "V");
  Header("80", "BVO", "Z");
  Header("90", "SAC", "E", "X");
  Header("95", "BVF", "R");
  Line("OPROT", "60", "00001", "QUOTE");

  const CarryReport report = Run();
  EXPECT_TRUE(report.Ok()) << report.problems.front();
  EXPECT_EQ(report.orders, 2);
  EXPECT_EQ(report.movements, 1);

  EXPECT_EQ(Rows(folders_.year, "MOVIDOC", {"NUMPROT", "CAUSALE"}),
            (std::vector<std::string>{"3|SAC", "1|BVO", "2|BAO"}));
  EXPECT_EQ(Rows(folders_.year, "COPA", {"NUMPROT"}), (std::vector<std::string>{"1"}));
  EXPECT_EQ(Rows(folders_.year, "GIORMAG", {"CODICE", "OPROT", "APROT", "NEXTRIG"}),
            (std::vector<std::string>{"MOV||3|300001", "ORD50A|1||100001", "ORD50B|1||100002",
                                      "ORD120|2||200001"}));
  // The extended rows follow their lines: the movement's to 3, order 50's
  // to 1 (although 1 was the movement's old key).
  EXPECT_EQ(Rows(folders_.year, "EXTRIG", {"NRIGA"}),
            (std::vector<std::string>{"300001", "100001", "100002", "200001"}));
  // Only the blanks between number and row are trimmed away above: the key
  // keeps the protocol right-aligned in 12.
  std::unique_ptr<data::DataTable> lines = data::OpenTable("GIORMAG", folders_.year, true, true);
  lines->GoTo(2);
  EXPECT_EQ(lines->Text("NEXTRIG"), P("1") + "00001");
  EXPECT_EQ(rt::AllTrim(Counter(1)), "3");
}

// The lot codes came over with the year's tables under the lines' old keys:
// those of a carried line take its new key, the others keep theirs.
TEST_F(CarryOverTest, LotCodesFollowTheirCarriedLines) {
  data::testsupport::MakeTables(folders_, {"TCODE"});
  Header("50", "BVO", "R");
  Line("OPROT", "50", "00001", "ORD50");
  Header("95", "BVF", "R");
  Add(folders_.year, "TCODE", {{"NRIGA", P("50") + "00001"}, {"TCODE", "L7"}, {"ANNO", "2023"}});
  Add(folders_.year, "TCODE", {{"NRIGA", P("95") + "00001"}, {"TCODE", "L8"}, {"ANNO", "2023"}});
  // A code of 2022's line under the same key is no code of the carried line.
  Add(folders_.year, "TCODE", {{"NRIGA", P("50") + "00001"}, {"TCODE", "L6"}, {"ANNO", "2022"}});
  EXPECT_TRUE(Run().Ok());
  EXPECT_EQ(Rows(folders_.year, "TCODE", {"NRIGA", "TCODE", "ANNO"}),
            (std::vector<std::string>{"100001|L7|2024", "9500001|L8|2023", "5000001|L6|2022"}));
}

TEST_F(CarryOverTest, AnOrderWhoseNumberComesAgainKeepsItAndTheCounterMoves) {
  data::testsupport::MakeTables(folders_, {"TCODE"});
  Header("1", "BVO", "R");
  Line("OPROT", "1", "00001", "A");
  Add(folders_.year, "TCODE", {{"NRIGA", P("1") + "00001"}, {"TCODE", "L1"}, {"ANNO", "2023"}});
  EXPECT_TRUE(Run().Ok());
  EXPECT_EQ(Rows(folders_.year, "GIORMAG", {"OPROT", "NEXTRIG"}), (std::vector<std::string>{"1|100001"}));
  // Its line is a line of the new year, its codes too.
  EXPECT_EQ(Rows(folders_.year, "TCODE", {"NRIGA", "ANNO"}), (std::vector<std::string>{"100001|2024"}));
  EXPECT_EQ(rt::AllTrim(Counter(1)), "1");
}

// A line that belongs to a carried order and to a carried movement comes
// over once and follows both.
TEST_F(CarryOverTest, ALineOfAnOrderAndAMovementIsCarriedOnce) {
  Header("10", "BVO", "R");
  Header("20", "SAC", "R", "X");
  Add(previous_, "GIORMAG", {{"OPROT", P("10")}, {"APROT", P("20")}, {"NEXTRIG", P("10") + "00001"}});
  EXPECT_TRUE(Run().Ok());
  EXPECT_EQ(Rows(folders_.year, "GIORMAG", {"OPROT", "APROT"}), (std::vector<std::string>{"1|2"}));
}

TEST_F(CarryOverTest, DueDatesAttachmentsAndPreviousTotals) {
  Add(previous_, "TODO", {{"OK", "A"}, {"N_PROT", P("7")}});
  Add(previous_, "TODO", {{"OK", "S"}});
  namespace fs = std::filesystem;
  fs::create_directories(previous_ + "doc");
  std::ofstream(previous_ + "doc/item.pdf") << "x";
  std::ofstream(previous_ + "doc/invoice.pdf") << "x";
  Add(previous_, "DOC", {{"FILT", "I"}, {"FILE", "item.pdf"}});
  Add(previous_, "DOC", {{"FILT", "D"}, {"PATH", "/elsewhere/"}, {"FILE", "bom.pdf"}});
  Add(previous_, "DOC", {{"FILT", "P"}, {"FILE", "invoice.pdf"}});
  Add(previous_, "DOC", {{"FILT", "B"}, {"FILE", "../outside.pdf"}});
  Add(previous_, "ANAGRAFI", {{"NOME", "CLIENTE"}, {"T1", "X"}});
  Add(previous_, "ANAGRAFI", {{"NOME", "ENTRAMBI"}, {"T1", "X"}, {"T2", "X"}});
  Add(previous_, "ANAGRAFI", {{"NOME", "FORNITORE"}, {"T2", "X"}});
  Add(previous_, "ANAGRAFI", {{"NOME", "VETTORE"}, {"T5", "X"}});
  Add(folders_.year, "ANAFATTP", {{"NOME", "FORNITORE"}, {"ANNO", "2023"}});

  const CarryReport report = Run();
  EXPECT_EQ(Rows(folders_.year, "TODO", {"OK", "N_PROT"}), (std::vector<std::string>{"A|7"}));
  EXPECT_EQ(Rows(folders_.year, "DOC", {"FILT", "FILE"}),
            (std::vector<std::string>{"I|item.pdf", "D|bom.pdf", "B|../outside.pdf"}));
  EXPECT_TRUE(fs::exists(folders_.year + "doc/item.pdf"));
  EXPECT_FALSE(fs::exists(folders_.year + "doc/invoice.pdf"));
  ASSERT_EQ(report.problems.size(), 1u);
  EXPECT_NE(report.problems[0].find("outside.pdf"), std::string::npos);
  EXPECT_EQ(Rows(folders_.year, "ANAFATTP", {"NOME", "ANNO"}),
            (std::vector<std::string>{"FORNITORE|2023", "CLIENTE|2023", "ENTRAMBI|2023"}));
}

// A carry-over cut short while it brought the due dates: the steps it had
// ended are not run again, and of the due dates only those it had not
// brought yet come over (one it had brought was presented meanwhile).
TEST_F(CarryOverTest, ACarryOverCutShortGoesOnWithoutBringingAnythingTwice) {
  Header("10", "BVO", "R");
  Line("OPROT", "10", "00001", "ORD10");
  Add(previous_, "TODO", {{"OK", "A"}, {"N_PROT", P("7")}});
  Add(previous_, "TODO", {{"OK", "A"}, {"N_PROT", P("7")}});
  Add(previous_, "TODO", {{"OK", "A"}, {"N_PROT", P("8")}});
  Add(folders_.year, "TODO", {{"OK", "A"}, {"N_PROT", P("7")}, {"NFLUP", "2400001"}});
  data::YearSteps steps(folders_.year);
  ASSERT_TRUE(steps.Begin());
  ASSERT_TRUE(steps.Note("giacenza") && steps.Note("ordini"));
  for (int run = 0; run < 2; ++run) {
    INI_ANNO(previous_, folders_.year, "2023", {}, &steps);
    EXPECT_EQ(Rows(folders_.year, "MOVIDOC", {"NUMPROT"}), std::vector<std::string>{});
    EXPECT_EQ(Rows(folders_.year, "TODO", {"N_PROT", "NFLUP"}),
              (std::vector<std::string>{"7|2400001", "7|", "8|"}));
  }
  EXPECT_TRUE(steps.Done("scadenze"));
  // Without its steps noted, the due dates step still brings none twice.
  INI_ANNO(previous_, folders_.year, "2023");
  EXPECT_EQ(Rows(folders_.year, "TODO", {"N_PROT"}), (std::vector<std::string>{"7", "7", "8"}));
}

TEST_F(CarryOverTest, OpeningStockComesFromTheCopiedItems) {
  Add(folders_.year, "ITEMS", {{"CODICE", "A1"}, {"TIPO", "I"}, {"GIACENZA", "5"}});
  EXPECT_TRUE(Run().Ok());
  EXPECT_EQ(Rows(folders_.year, "MOVIDOC", {"NUMPROT", "CAUSALE"}), (std::vector<std::string>{"0|__C"}));
  EXPECT_EQ(Rows(folders_.year, "GIORMAG", {"CODICE"}), (std::vector<std::string>{"A1"}));
}

// Orders carried into the new year keep last year's date; the first stock
// recomputation of the new year counts them still, as the copied items did.
TEST_F(CarryOverTest, CarriedOrdersKeepTheirQuantitiesThroughTheNewYearsRecomputation) {
  Add(folders_.year, "ITEMS",
      {{"CODICE", "A1"}, {"TIPO", "I"}, {"GIACENZA", "5"}, {"QTA_PRE", "3"}, {"QTA_ORD", "2"}});
  for (const auto& [protocol, causale, qty] : {std::tuple{"7", "BVO", "3"}, std::tuple{"8", "BAO", "2"}}) {
    std::unique_ptr<data::DataTable> h = data::OpenTable("MOVIDOC", previous_);
    ASSERT_TRUE(h->Append());
    ASSERT_TRUE(h->PutText("NUMPROT", P(protocol)) && h->PutText("CAUSALE", causale) && h->PutText("STATO", "R") &&
                h->FieldPut("DATAPROT", db::Value(rt::Date::FromYmd(2023, 11, 20))) && h->Commit());
    h->Unlock();
    Add(previous_, "GIORMAG",
        {{"OPROT", P(protocol)}, {"NEXTRIG", P(protocol) + "00001"}, {"CODICE", "A1"}, {"M", "O"}, {"QTA", qty}});
  }
  ASSERT_TRUE(Run().Ok());
  ASSERT_TRUE(warehouse::INVENTARIO("2024").ran);
  items::ITEMS it({}, true, true);
  it.SetOrder("CODICE");
  ASSERT_TRUE(it.Seek(db::Value(rt::PadR("A1", 20))));
  EXPECT_EQ(it.GIACENZA(), 5);
  EXPECT_EQ(it.QTA_PRE(), 3);
  EXPECT_EQ(it.QTA_ORD(), 2);
}

// What the items sold and bought belongs to the year that did it: the new
// year starts those figures from zero, and its recomputation agrees.
TEST_F(CarryOverTest, TheNewYearStartsTheItemsSoldAndBoughtFromZero) {
  Add(folders_.year, "ITEMS",
      {{"CODICE", "A1"}, {"TIPO", "I"}, {"GIACENZA", "5"}, {"QTA_VEND", "4"}, {"TOT_VEND", "40"},
       {"QTA_ACQ", "9"}, {"TOT_ACQ", "45"}});
  const auto figures = [] {
    items::ITEMS it({}, true, true);
    it.SetOrder("CODICE");
    EXPECT_TRUE(it.Seek(db::Value(rt::PadR("A1", 20))));
    return std::vector<double>{it.GIACENZA(), it.QTA_VEND(), it.TOT_VEND(), it.QTA_ACQ(), it.TOT_ACQ()};
  };
  ASSERT_TRUE(Run().Ok());
  EXPECT_EQ(figures(), (std::vector<double>{5, 0, 0, 0, 0}));
  ASSERT_TRUE(warehouse::INVENTARIO("2024").ran);
  EXPECT_EQ(figures(), (std::vector<double>{5, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace years
