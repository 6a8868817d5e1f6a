#include "tables/core/scadpag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "tables/core/pagamen.h"
#include "data/record_write.h"
#include "tables/core/tables_test_support.h"

namespace tables {
namespace scadpag_test {

struct Term {
  const char* code;
  const char* des;
  std::vector<const char*> offsets;
  bool fm = false;
  bool riba = false;
  bool iva1sca = false;
  const char* bank = "";
  const char* corr = " ";
};

class ScadpagTest : public testsupport::CodeTablesTest {
 protected:
  void Add(const Term& t) {
    PAGAMEN pag;
    ASSERT_EQ(data::AppendRecord(pag, [&](db::DbServer&) {
                bool ok = pag.CORR(t.corr) && pag.COD_PAG(rt::PadL(t.code, 4)) && pag.PAGAMENTO(t.des) &&
                          pag.FM(t.fm) && pag.RIBA(t.riba) && pag.IVA1SCA(t.iva1sca) && pag.BANK(t.bank);
                int i = 1;
                for (const char* o : t.offsets) ok = ok && pag.S(i++, o);
                return ok;
              }),
              data::WriteResult::kWritten);
  }
  static rt::Date D(int y, int m, int d) { return rt::Date::FromYmd(y, m, d); }
};

TEST_F(ScadpagTest, InstalmentsDueDatesAndTermsCode) {
  struct Case {
    Term term;
    rt::Date date;
    std::vector<int> days;
    std::vector<rt::Date> due;
    const char* terms;
  };
  const Case cases[] = {
      {{"1", "RIMESSA DIRETTA", {}}, D(2024, 3, 10), {0}, {D(2024, 3, 10)}, "TP02"},
      {{"2", "RIMESSA DIRETTA FM", {"0"}, true}, D(2024, 3, 10), {0}, {D(2024, 3, 31)}, "TP02"},
      // The empty S02 neither ends the schedule nor makes it "in full".
      {{"3", "BONIFICO 30 90", {"30", "", "90"}}, D(2024, 1, 1), {30, 90}, {D(2024, 1, 31), D(2024, 3, 31)}, "TP01"},
      // An offset 0 after the first adds nothing: one instalment, in full.
      {{"4", "BONIFICO 30", {"30", "0"}}, D(2024, 1, 1), {30}, {D(2024, 1, 31)}, "TP02"},
      {{"5", "RIBA 30 FM", {"30"}, true}, D(2024, 1, 31), {30}, {D(2024, 2, 29)}, "TP02"},
      {{"6", "RIBA 45 FM", {"45"}, true}, D(2024, 1, 31), {45}, {D(2024, 3, 31)}, "TP02"},
      {{"7", "RIBA 60 FM", {"60"}, true}, D(2024, 12, 15), {60}, {D(2025, 2, 28)}, "TP02"},
      {{"8", "Anticipato", {"30", "60"}}, D(2024, 1, 1), {30, 60}, {D(2024, 1, 31), D(2024, 3, 1)}, "TP03"},
  };
  for (const Case& c : cases) Add(c.term);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term.des);
    const std::vector<Instalment> s = SCADPAG(c.term.code, c.date, 100, 22);
    ASSERT_EQ(s.size(), c.days.size());
    for (size_t k = 0; k < s.size(); ++k) {
      EXPECT_EQ(s[k].days, c.days[k]);
      EXPECT_EQ(s[k].due, c.due[k]) << rt::DTOC(s[k].due, true);
      EXPECT_EQ(s[k].terms, c.terms);
    }
    EXPECT_EQ(COD2PAGBA(c.term.code).terms, c.terms);
  }
}

TEST_F(ScadpagTest, AmountsAreCentsAndAddUpToTheTotal) {
  Add({"1", "TRE RATE", {"30", "60", "90"}});
  Add({"2", "TRE RATE IVA", {"30", "60", "90"}, false, false, true});
  Add({"3", "SETTE RATE", {"30", "60", "90", "120", "150", "180", "210"}});
  Add({"4", "UNA RATA IVA", {"30"}, false, false, true});
  Add({"5", "CINQUE RATE", {"30", "60", "90", "120", "150"}});
  Add({"6", "DODICI RATE", {"30", "60", "90", "120", "150", "180", "210", "240", "270", "300", "330", "360"}});
  struct Case {
    const char* code;
    double amount, vat;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"1", 1000, 220, {406.66, 406.66, 406.68}},
      {"2", 1000, 220, {553.33, 333.33, 333.34}},
      {"3", 100, 0.01, {14.28, 14.28, 14.28, 14.28, 14.28, 14.28, 14.33}},
      {"4", 1000, 220, {1220}},
      {"1", 0, 0, {0, 0, 0}},
      {"1", -100, -22, {-40.66, -40.66, -40.68}},
      // Rounding each share up once gave a last instalment of the opposite sign.
      {"5", 0.03, 0, {0, 0, 0, 0, 0.03}},
      {"6", 0.07, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.07}},
      {"6", -0.07, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -0.07}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + rt::Str(c.amount, 10, 2));
    const std::vector<Instalment> s = SCADPAG(c.code, rt::Date::FromYmd(2024, 1, 1), c.amount, c.vat);
    ASSERT_EQ(s.size(), c.expected.size());
    double sum = 0;
    for (size_t k = 0; k < s.size(); ++k) {
      EXPECT_DOUBLE_EQ(s[k].amount, c.expected[k]) << k;
      EXPECT_DOUBLE_EQ(s[k].amount, rt::Round(s[k].amount, 2));
      sum += s[k].amount;
    }
    EXPECT_DOUBLE_EQ(rt::Round(sum, 2), rt::Round(c.amount + c.vat, 2));
  }
}

// Over amounts of both signs, small and large, and every count of
// instalments: whole cents, the exact total, no instalment of the opposite
// sign, and every instalment before the last within a cent below its share.
TEST(SplitInstalmentsTest, WholeCentsExactTotalNeverTheOppositeSign) {
  std::vector<int64_t> amounts;
  for (int64_t c = -150; c <= 150; ++c) amounts.push_back(c);
  for (const int64_t c : {999LL, 1001LL, 12345LL, 100000LL, 122000LL, 99999999LL, 123456789012LL}) {
    amounts.push_back(c);
    amounts.push_back(-c);
  }
  for (const int64_t amountCents : amounts) {
    for (const int64_t vatCents : {0LL, 1LL, 22LL, -22LL, 2200LL}) {
      for (size_t n = 1; n <= 12; ++n) {
        for (const bool vatOnFirst : {false, true}) {
          const double amount = static_cast<double>(amountCents) / 100;
          const double vat = static_cast<double>(vatCents) / 100;
          const std::vector<double> parts = SplitInstalments(amount, vat, n, vatOnFirst);
          ASSERT_EQ(parts.size(), n);
          const int64_t split = vatOnFirst ? amountCents : amountCents + vatCents;
          int64_t sum = 0;
          for (size_t k = 0; k < n; ++k) {
            SCOPED_TRACE(::testing::Message() << amount << " + " << vat << " in " << n << (vatOnFirst ? " VAT first" : "")
                                              << ", instalment " << k + 1);
            int64_t part = std::llround(parts[k] * 100);
            ASSERT_EQ(parts[k], static_cast<double>(part) / 100) << "not whole cents";
            sum += part;
            if (k == 0 && vatOnFirst) part -= vatCents;
            ASSERT_FALSE((part > 0 && split < 0) || (part < 0 && split > 0)) << "opposite sign";
            if (k + 1 < n) {
              const int64_t scaled = std::abs(part) * static_cast<int64_t>(n);
              ASSERT_LE(scaled, std::abs(split)) << "more than its share";
              ASSERT_GT(scaled + static_cast<int64_t>(n), std::abs(split)) << "a cent or more below its share";
            }
          }
          ASSERT_EQ(sum, amountCents + vatCents);
        }
      }
    }
  }
}

TEST_F(ScadpagTest, MethodCodesAndBank) {
  struct Case {
    Term term;
    const char* scadpag;
    const char* cod2pagba;
  };
  const Case cases[] = {
      {{"1", "bonifico bancario", {}}, "MP05", "MP05"},
      {{"2", " BONIFICO", {}}, "MP01", ""},
      {{"3", "RID VELOCE", {}}, "MP11", "MP11"},
      {{"4", "RID 30", {}}, "MP09", "MP09"},
      {{"5", "ASSEGNO CIRCOLARE", {}}, "MP03", "MP03"},
      {{"6", "ASSEGNO", {}}, "MP02", "MP02"},
      {{"7", "SEPA DIRECT DEBIT B2B", {}}, "MP21", "MP21"},
      {{"8", "CONTANTI", {}, false, true}, "MP12", "MP12"},
      {{"9", "A VISTA", {}}, "MP01", ""},
  };
  for (const Case& c : cases) Add(c.term);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term.des);
    const std::vector<Instalment> s = SCADPAG(c.term.code, rt::Date::FromYmd(2024, 1, 1), 10, 0);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].method, c.scadpag);
    EXPECT_EQ(COD2PAGBA(c.term.code).method, c.cod2pagba);
  }

  Add({"20", "BONIFICO", {}, false, false, false, "NNNN"});
  Add({"21", "BONIFICO", {}, false, false, false, "IT60X0542811101000000123456"});
  EXPECT_EQ(SCADPAG("20", rt::Date::FromYmd(2024, 1, 1), 10, 0)[0].bank, "");
  EXPECT_EQ(rt::AllTrim(COD2PAGBA("20").bank), "NNNN");
  EXPECT_EQ(rt::AllTrim(SCADPAG("21", rt::Date::FromYmd(2024, 1, 1), 10, 0)[0].bank), "IT60X0542811101000000123456");
}

TEST_F(ScadpagTest, UnknownCodesAndCounterSaleMethods) {
  Add({"12", "BONIFICO", {"30"}});
  Add({"", "CONTANTI", {}, false, false, false, "", "X"});
  EXPECT_TRUE(SCADPAG("1", rt::Date::FromYmd(2024, 1, 1), 10, 0).empty());  // never "12"
  EXPECT_TRUE(SCADPAG("", rt::Date::FromYmd(2024, 1, 1), 10, 0).empty());
  const PaymentCodes none = COD2PAGBA("1");
  EXPECT_EQ(none.pagamento + none.bank + none.terms + none.method, "");
  EXPECT_EQ(SCADPAG("12", rt::Date::FromYmd(2024, 1, 1), 10, 0).size(), 1u);
}

}  // namespace scadpag_test
}  // namespace tables
