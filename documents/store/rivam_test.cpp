/*
 * Runs RIVAM on small documents in a test year and checks the VAT total, the code and rate left in
 * the lines and what the callback hears. SetUp lays down the VAT codes, items and subjects; a test
 * then adds its lines to document "1", calls Run and may read the lines back with Lines, which
 * opens the table anew. Lines must be added before Run, since a single pass settles them.
 */
#include "documents/store/rivam.h"

#include <gtest/gtest.h>

#include <map>

#include "documents/store/store_test_support.h"

namespace documents {
namespace {

using testsupport::N;
using testsupport::T;

class RivamTest : public testsupport::StoreTest {
 protected:
  void SetUp() override {
    MakeYear({"GIORMAG", "ITEMS", "IVA", "ANAGRAFI", "TSCONTI", "GRUS", "LOCK"});
    Add("IVA", {{"COD_IVA", T("22")}, {"ALIQUOTA", N(22)}});
    Add("IVA", {{"COD_IVA", T("10")}, {"ALIQUOTA", N(10)}});
    Add("IVA", {{"COD_IVA", T("4")}, {"ALIQUOTA", N(4)}});
    Add("ITEMS", {{"CODICE", T("A22")}, {"COD_IVA", T("22")}, {"ALI_IVA", N(22)}});
    Add("ITEMS", {{"CODICE", T("B10")}, {"COD_IVA", T("10")}, {"ALI_IVA", N(10)}});
    // One subject has the lowest rate and one the highest, so an item's code can be tested against
    // both. The name NESSUNO, used by other tests, has no record here.
    Add("ANAGRAFI", {{"NOME", T("CLIENTE QUATTRO")}, {"COD_IVA", T("4")}});
    Add("ANAGRAFI", {{"NOME", T("CLIENTE VENTIDUE")}, {"COD_IVA", T("22")}});
  }
  uint32_t Line(std::string_view code, double qty, double price, std::string_view discount = "",
                std::string_view ownCode = "", double ownRate = 0) {
    return AddLine("1", {{"CODICE", T(code)},
                         {"QTA", N(qty)},
                         {"LISTUFF", N(price)},
                         {"SCONTO", T(discount)},
                         {"COD_IVA", T(ownCode)},
                         {"ALI_IVA", N(ownRate)}});
  }
  // The lines' VAT code and rate after the run, by record number.
  std::map<uint32_t, std::pair<std::string, double>> Lines() {
    std::map<uint32_t, std::pair<std::string, double>> out;
    const auto t = LinesOf("1");
    for (t->GoTop(); !t->Eof(); t->Skip()) out[t->RecNo()] = {rt::RTrim(t->Text("COD_IVA")), t->Num("ALI_IVA")};
    return out;
  }
  // RIVAM expects the items in order "CODICE", so the order is set before the call. The side is
  // "V" in every run.
  double Run(std::string_view subject, std::string_view vatCode, const RateHeard& heard = {}) {
    const auto lines = LinesOf("1");
    items::ITEMS items({}, true, true);
    EXPECT_TRUE(items.SetOrder("CODICE"));
    return RIVAM(subject, vatCode, *lines, items, "V", heard);
  }
};

TEST_F(RivamTest, ChainDiscountedLinesGiveTheVatTotalToTheCent) {
  // 100.00 less 10 % is 90.00, less another 5 % is 85.50; two such lines make 171.00, and 22 % of
  // that is 37.62.
  Line("A22", 10, 10.00, "10+5");
  Line("A22", 10, 10.00, "10+5");
  EXPECT_NEAR(Run("NESSUNO", "22"), 37.62, 1e-9);  // each line 85.50 taxable, 18.81 VAT
}

// The VAT of a rate is taken once on its lines' sum, as the form stores it:
// 30.50 at 22 % is 6.71, where each line's own VAT would add up to 6.72.
TEST_F(RivamTest, LinesOfOneRateGiveTheVatOfTheirSum) {
  Line("A22", 1, 10.25);
  Line("A22", 1, 20.25);
  EXPECT_NEAR(Run("NESSUNO", "22"), 6.71, 1e-9);
}

TEST_F(RivamTest, EachLineTakesTheCodeItsKindGives) {
  const uint32_t free = Line("", 1, 100);
  const uint32_t item22 = Line("A22", 1, 100);
  const uint32_t item10 = Line("B10", 1, 100);
  // The item is gone: the line keeps what it was made with.
  const uint32_t missing = Line("GONE", 1, 100, "", "10", 10);
  std::map<uint32_t, double> heard;
  const double vat = Run("CLIENTE QUATTRO", "4", [&](uint32_t recno, double rate) { heard[recno] = rate; });
  const auto lines = Lines();
  EXPECT_EQ(lines.at(free), (std::pair<std::string, double>{"4", 4}));
  EXPECT_EQ(lines.at(item22), (std::pair<std::string, double>{"4", 4})) << "the subject's lower rate wins";
  EXPECT_EQ(lines.at(item10), (std::pair<std::string, double>{"4", 4}));
  EXPECT_EQ(lines.at(missing), (std::pair<std::string, double>{"10", 10}));
  EXPECT_NEAR(vat, 4 + 4 + 4 + 10, 1e-9);
  EXPECT_EQ(heard, (std::map<uint32_t, double>{{free, 4}, {item22, 4}, {item10, 4}, {missing, 10}}));
}

// The item's code stays when the subject's rate is not lower: 2 x 50 at 10 % gives 10 and 100 at
// 22 % gives 22, so 32 in all.
TEST_F(RivamTest, ASubjectWithAHigherRateLeavesTheItemsOwnCode) {
  const uint32_t item10 = Line("B10", 2, 50);
  const uint32_t item22 = Line("A22", 1, 100);
  EXPECT_NEAR(Run("CLIENTE VENTIDUE", "22"), 10 + 22, 1e-9);
  const auto lines = Lines();
  EXPECT_EQ(lines.at(item10).first, "10");
  EXPECT_EQ(lines.at(item22).first, "22");
}

// With the missing item first, no earlier line has settled a code. It keeps 22 while the line
// without item code takes the "10" passed in, so the total is 32.
TEST_F(RivamTest, AMissingItemOnTheFirstLineKeepsItsVat) {
  const uint32_t missing = Line("GONE", 1, 100, "", "22", 22);
  Line("", 1, 100);
  EXPECT_NEAR(Run("NESSUNO", "10"), 22 + 10, 1e-9);
  EXPECT_EQ(Lines().at(missing), (std::pair<std::string, double>{"22", 22}));
}

}  // namespace
}  // namespace documents
