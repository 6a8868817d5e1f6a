/*
 * Checks how CALCG spreads stored lines over the totals and how VatOfGroups rounds the VAT. The
 * fixture writes a GIORMAG record, opens the table again, moves it to that record and passes it to
 * CALCG, so the figures come from stored fields. The DocTotals belongs to the test: a fresh one
 * isolates a case, one kept across calls shows how amounts accumulate. VatOfGroups is tried on
 * groups written by hand, without tables.
 */
#include "documents/store/calcg.h"

#include <gtest/gtest.h>

#include "documents/store/store_test_support.h"

namespace documents {
namespace {

using testsupport::N;
using testsupport::T;

class CalcgTest : public testsupport::StoreTest {
 protected:
  void SetUp() override { MakeYear({"GIORMAG"}); }
  // Adds one line to `totals` as the creation does right after writing it.
  void Calc(DocTotals& totals, char side, std::string_view code, std::string_view type, double qty, double price,
            double cost, double rate, std::string_view discount = "") {
    const uint32_t recno = AddLine("1", {{"CODICE", T(code)},
                                         {"TIPO", T(type)},
                                         {"QTA", N(qty)},
                                         {"LISTUFF", N(price)},
                                         {"COSTO_S", N(cost)},
                                         {"ALI_IVA", N(rate)},
                                         {"SCONTO", T(discount)}});
    // CALCG reads the current record, so the table must stand on the line just added. A failed
    // GoTo leaves Calc before `totals` changes, but the calling test goes on.
    const auto line = data::OpenTable("GIORMAG");
    ASSERT_TRUE(line->GoTo(recno));
    CALCG(*line, totals, side);
  }
};

// The fields follow the order of the amounts in DocTotals, so {0, 180, 0, 0, 120, 0, 0, 180} means
// mater 180, costo 120 and importo 180.
struct Expect {
  double fmag, mater, nocos, spese, costo, conocos, cospe, importo;
};
void Check(const DocTotals& t, const Expect& e) {
  EXPECT_NEAR(t.fmag, e.fmag, 1e-9);
  EXPECT_NEAR(t.mater, e.mater, 1e-9);
  EXPECT_NEAR(t.nocos, e.nocos, 1e-9);
  EXPECT_NEAR(t.spese, e.spese, 1e-9);
  EXPECT_NEAR(t.costo, e.costo, 1e-9);
  EXPECT_NEAR(t.conocos, e.conocos, 1e-9);
  EXPECT_NEAR(t.cospe, e.cospe, 1e-9);
  EXPECT_NEAR(t.importo, e.importo, 1e-9);
}

TEST_F(CalcgTest, EachLineKindGoesToItsTotalOnTheSalesSide) {
  // In the first case 2 x 100 less 10% gives 180, while the cost stays 2 x 60 = 120 because the
  // discount does not touch it. The chain "10+5" takes 5% off what the 10% left: 3 x 9.99 x 0.9 x
  // 0.95 = 25.62435, kept as 25.62.
  struct Case {
    const char* what;
    const char* code;
    const char* type;
    double qty, price, cost;
    const char* discount;
    Expect expect;
  } cases[] = {
      {"item", "A", "I", 2, 100, 60, "10", {0, 180, 0, 0, 120, 0, 0, 180}},
      {"complex item: its amount, no cost", "K", "C", 1, 50, 30, "", {0, 50, 0, 0, 0, 0, 0, 50}},
      {"service", "S1", "P", 3, 10, 4, "", {0, 0, 30, 0, 0, 12, 0, 30}},
      {"expense with a cost", "E1", "S", 2, 15, 5, "", {0, 0, 0, 30, 0, 0, 10, 30}},
      {"expense without cost: its amount", "E2", "S", 1, 12.5, 0, "", {0, 0, 0, 12.5, 0, 0, 12.5, 12.5}},
      {"no item code", "", "I", 1, 7.25, 3, "", {7.25, 0, 0, 0, 0, 0, 0, 7.25}},
      {"unknown type: taxable only", "X", "B", 1, 9, 2, "", {0, 0, 0, 0, 0, 0, 0, 9}},
      {"chain discount to the cent", "A", "I", 3, 9.99, 0, "10+5", {0, 25.62, 0, 0, 0, 0, 0, 25.62}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DocTotals totals;
    Calc(totals, 'V', c.code, c.type, c.qty, c.price, c.cost, 22, c.discount);
    Check(totals, c.expect);
    // A single line opens a single VAT group with its whole net amount, even when its type reaches
    // no class total.
    ASSERT_EQ(totals.vat.size(), 1u);
    EXPECT_NEAR(totals.vat[0].taxable, c.expect.importo, 1e-9);
  }
}

// A line's amount is quantity x net price rounded half up to the cent; the
// binary product of a half-cent amount lies just below it (3 x 0.145 is
// 0.43499999...), and must still give the upper cent.
TEST_F(CalcgTest, ALinesAmountRoundsHalfCentsUp) {
  const struct {
    double qty, price;
    const char* discount;
    double amount;
  } cases[] = {
      {3, 0.145, "", 0.44}, {3, 1.115, "", 3.35}, {7, 0.175, "", 1.23},
      {3, 4.35, "", 13.05}, {2, 0.125, "", 0.25},
  };
  // One DocTotals serves all the cases, so each amount is read as a difference. The group must
  // hold the sum of rounded lines, 18.32; rounding the sum of the raw products, 18.305, would give
  // 18.31.
  DocTotals totals;
  double sum = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.qty << " x " << c.price << " " << c.discount);
    const double before = totals.importo;
    Calc(totals, 'V', "A", "I", c.qty, c.price, 0, 22, c.discount);
    EXPECT_NEAR(totals.importo - before, c.amount, 1e-9);
    sum += c.amount;
  }
  ASSERT_EQ(totals.vat.size(), 1u);
  EXPECT_NEAR(totals.vat[0].taxable, sum, 1e-9);
}

TEST_F(CalcgTest, PurchasesCountOnlyExpensesBesidesTheTaxable) {
  DocTotals totals;
  Calc(totals, 'A', "A", "I", 2, 100, 60, 22);
  Calc(totals, 'A', "", "", 1, 10, 0, 22);
  Check(totals, {0, 0, 0, 0, 0, 0, 0, 210});
  // The expense adds 5 to spese and to the taxable, 210 + 5 = 215; its cost of 3 goes nowhere on
  // the purchase side.
  Calc(totals, 'A', "E", "S", 1, 5, 3, 22);
  Check(totals, {0, 0, 0, 5, 0, 0, 0, 215});
}

TEST_F(CalcgTest, VatGroupsCollectByRateInTheOrderMet) {
  DocTotals totals;
  Calc(totals, 'V', "A", "I", 1, 100, 0, 22);
  Calc(totals, 'V', "B", "I", 1, 50, 0, 10);
  Calc(totals, 'V', "C", "I", 1, 20, 0, 22);
  // The third line joins the first group, 100 + 20 = 120, instead of opening a third. The
  // comparison covers `code` too, which must stay blank in a group by rate.
  EXPECT_EQ(totals.vat, (std::vector<VatGroup>{{22, 120}, {10, 50}}));
  EXPECT_NEAR(VatOfGroups(totals.vat), 26.4 + 5, 1e-9);
}

TEST(VatOfGroupsTest, EachRateIsRoundedToTheCentBeforeTheSum) {
  const struct {
    std::vector<VatGroup> groups;
    double vat;
  } cases[] = {
      {{{22, 10.05}}, 2.21},             // 2.211
      {{{22, 0.02}, {4, 0.11}}, 0.00},   // 0.0044 + 0.0044: an unrounded sum would store 0.01
      {{{22, 0.05}, {10, 0.05}}, 0.02},  // 0.011 + 0.005 (half a cent up)
      {{{10, 1.45}}, 0.15},              // 0.145, whose binary product lies below the half cent
      {{{22, 100}, {10, 50}, {0, 30}}, 27.00},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(VatOfGroups(c.groups), c.vat) << c.groups.size();
}

}  // namespace
}  // namespace documents
