#include "tables/core/lookups.h"

#include <gtest/gtest.h>

#include "platform/rt/text.h"
#include "tables/core/bankt.h"
#include "tables/core/causaltr.h"
#include "tables/core/iva.h"
#include "tables/core/pagamen.h"
#include "data/record_write.h"
#include "tables/core/tables_test_support.h"

namespace tables {
namespace lookups_test {

std::string rt_pad(const char* s, int n) { return rt::PadR(s, n); }
std::string rt_trim(const std::string& s) { return rt::AllTrim(s); }

class LookupsTest : public testsupport::CodeTablesTest {
 protected:
  void SetUp() override {
    CodeTablesTest::SetUp();
    IVA iva;
    const auto add = [&iva](const char* code, double rate, const char* des, const char* det, const char* nat) {
      ASSERT_EQ(data::AppendRecord(iva, [&](db::DbServer&) {
                  return iva.COD_IVA(code) && iva.ALIQUOTA(rate) && iva.DESCRIZ(des) && iva.DETRAIBILE(det) &&
                         iva.NAT(nat);
                }),
                data::WriteResult::kWritten);
    };
    add("22", 22, "IVA 22%", "S", "");
    add("10", 10, "IVA 10%", "N", "");
    add("N3", 0, "NON IMPONIBILE", "S", "N3.1");
    add("4A", 4, "IVA 4% AGRICOLA", "S", "");

    PAGAMEN pag;
    const auto term = [&pag](const char* corr, const char* code, const char* des, const char* spe, bool spensca,
                             std::initializer_list<const char*> offsets) {
      ASSERT_EQ(data::AppendRecord(pag, [&](db::DbServer&) {
                  bool ok = pag.CORR(corr) && pag.COD_PAG(code) && pag.PAGAMENTO(des) && pag.CODSPE(spe) &&
                            pag.SPENSCA(spensca);
                  int i = 1;
                  for (const char* o : offsets) ok = ok && pag.S(i++, o);
                  return ok;
                }),
                data::WriteResult::kWritten);
    };
    term(" ", "   1", "RIMESSA DIRETTA", "", false, {});
    term(" ", "  12", "RIBA 30 60", "SPESE INC", true, {"30", "60"});
    term(" ", "   2", "BONIFICO 30", "SPESE INC", true, {"", "", "30"});
    term("X", "", "CONTANTI", "", false, {});

    CAUSALTR cau;
    ASSERT_EQ(data::AppendRecord(cau, [&](db::DbServer&) { return cau.DESCRIZ("RESO A FORNITORE") && cau.CAUSALE("SAS"); }),
              data::WriteResult::kWritten);

    BANKT bank;
    const auto addBank = [&bank](const char* des, const char* age, const char* abi, const char* cab, const char* iban,
                                 const char* baz) {
      ASSERT_EQ(data::AppendRecord(bank, [&](db::DbServer&) {
                  return bank.DES(des) && bank.AGENZIA(age) && bank.ABI(abi) && bank.CAB(cab) && bank.IBAN(iban) &&
                         bank.BAZ(baz) && bank.BIC("BICXXX");
                }),
                data::WriteResult::kWritten);
    };
    addBank("BANCA UNO", "FILIALE B", "05428", "11102", "IT60X0542811101000000123456", "X");
    addBank("BANCA UNO", "FILIALE A", "05428", "11101", "", "");
    addBank("BANCA DUE", "CENTRO", "03069", "01600", "", "");
  }
};

TEST_F(LookupsTest, VatCodesAreFoundOnlyWhole) {
  struct Case {
    const char* code;
    double rate;
    const char* des;
  };
  const Case cases[] = {
      {"22", 22, "IVA 22%"},  {"22  ", 22, "IVA 22%"},   // padded as stored
      {"2", 0, ""},           {"4", 0, ""},              // never the longer "22" / "4A"
      {"", 0, ""},            {"220", 0, ""},  {" 22", 0, ""},
      {"N3", 0, "NON IMPONIBILE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_DOUBLE_EQ(IVACOD2ALI(c.code), c.rate);
    EXPECT_EQ(IVACOD2DES(c.code), rt_pad(c.des, 35));
  }
  const IvaDetail n3 = IVAC2ALIDET("N3");
  EXPECT_EQ(n3.nat, "N3.1");
  EXPECT_EQ(n3.detraibile, "S");
  const IvaDetail none = IVAC2ALIDET("2");
  EXPECT_EQ(none.aliquota, 0);
  EXPECT_EQ(none.nat, "    ");
  EXPECT_EQ(none.descriz, std::string(35, ' '));
  EXPECT_EQ(IVAC2ALIDET("10").detraibile, "N");
}

TEST_F(LookupsTest, VatDescriptionsAreFoundOnlyWhole) {
  EXPECT_EQ(IVA2CODEALI("IVA 4% AGRICOLA").cod_iva, "4A  ");
  EXPECT_DOUBLE_EQ(IVA2CODEALI("IVA 4% AGRICOLA").aliquota, 4);
  EXPECT_EQ(IVA2CODEALI("IVA 4%").cod_iva, "    ");  // the beginning of a description is no match
  EXPECT_EQ(IVA2CODEALI("IVA").aliquota, 0);
}

TEST_F(LookupsTest, PaymentCodesAndDescriptions) {
  EXPECT_EQ(PAGADES2COD("RIBA 30 60"), "  12");
  EXPECT_EQ(PAGADES2COD("RIBA"), "    ");
  EXPECT_EQ(PAGADES2COD("CONTANTI"), "    ");  // a counter-sale method is never found

  struct Case {
    const char* code;
    bool found;
    const char* item;
    int times;
  };
  const Case cases[] = {
      {"12", true, "SPESE INC", 2},    // trimmed code finds "  12"
      {"  12", true, "SPESE INC", 2},  // as stored
      {"1", false, "", 0},             // no expense item: nothing, and never "12"
      {"2", true, "SPESE INC", 2},     // S01 empty still counts as an instalment
      {"99", false, "", 0},
      {"", false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::optional<ExpenseCharge> got = PAGACOD2SPESE(c.code);
    ASSERT_EQ(got.has_value(), c.found);
    if (!c.found) continue;
    EXPECT_EQ(rt_trim(got->codspe), c.item);
    EXPECT_EQ(got->times, c.times);
  }
}

TEST_F(LookupsTest, ReasonsAndBanks) {
  EXPECT_EQ(DESC2CAU("RESO A FORNITORE"), "SAS");
  EXPECT_EQ(DESC2CAU("RESO"), "   ");

  const std::optional<BankByAbi> uno = ABI2BANK("05428");
  ASSERT_TRUE(uno.has_value());
  EXPECT_EQ(rt_trim(uno->agenzia), "FILIALE A");  // the lowest CAB
  EXPECT_EQ(uno->iban, "");                        // a plain bank
  EXPECT_FALSE(ABI2BANK("0542").has_value());
  EXPECT_FALSE(ABI2BANK("").has_value());

  const std::optional<BankByIban> byIban = IBAN2BANK("IT60X0542811101000000123456");
  ASSERT_TRUE(byIban.has_value());
  EXPECT_EQ(rt_trim(byIban->agenzia), "FILIALE B");
  EXPECT_EQ(rt_trim(byIban->bic), "BICXXX");
  EXPECT_FALSE(IBAN2BANK("IT60X05428").has_value());
  EXPECT_FALSE(IBAN2BANK("  ").has_value());
}

TEST(Iban2PrnTest, GroupsOfFourEachFollowedByABlank) {
  EXPECT_EQ(IBAN2PRN("IT60X0542811101000000123456"), "IT60 X054 2811 1010 0000 0123 456 ");
  EXPECT_EQ(IBAN2PRN(""), "");
  EXPECT_EQ(IBAN2PRN("ABCD"), "ABCD ");
  EXPECT_EQ(IBAN2PRN("AB  "), "AB   ");
}

}  // namespace lookups_test
}  // namespace tables
