/*
 * Checks the code format of CCONTO, the seeks of PDC and the two description lookups. Most cases
 * run on the six accounts of SmallChart and read them through a PDC or through a lookup that opens
 * its own. The last case builds a second year folder to show that the folder argument decides
 * which chart is read.
 */
#include "accounts/pdc.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "accounts/accounts_test_support.h"
#include "platform/rt/text.h"

namespace accounts {
namespace {

using testsupport::AccountsTest;

TEST(CCONTO, TypedCodesTakeTheCodeFormat) {
  struct Case {
    const char* typed;
    const char* code;
  };
  // An empty part still takes its full width: in "5..3" the rest after the first dot is ".3", so
  // the sub-master is two blanks and the dots stay in place.
  const Case cases[] = {
      {"5.1.12", " 5. 1.   12"},
      {"5.1", " 5. 1"},
      {"5", " 5"},
      {"123", "12"},  // no dot: the first two characters only
      {"", "  "},
      {"5.", " 5.  "},
      {"5..3", " 5.  .    3"},
      {"05.1.7", "05. 1.    7"},  // a typed leading zero stays
      {"5.1.1234567", " 5. 1.12345"},
      {"123.456.7", "12.45.    7"},
      {" 5. 1.   12", " 5. 1.   12"},  // an already formatted code is unchanged
      {"5.1.12   ", " 5. 1.   12"},
  };
  // The quotes in the failure text make leading and trailing blanks of the typed code visible.
  for (const Case& c : cases) EXPECT_EQ(CCONTO(c.typed), c.code) << '"' << c.typed << '"';
}

// The opening order compares the side letter before the code, so "E70" comes before "P 5" although
// 70 is the higher master.
TEST_F(AccountsTest, OpensInCodeOrderProfitAndLossFirst) {
  SmallChart();
  PDC pdc;
  ASSERT_TRUE(pdc.IsOpen());
  std::vector<std::string> seen;
  for (pdc.GoTop(); !pdc.Eof(); pdc.Skip(1)) seen.push_back(pdc.PE() + pdc.CODICE());
  EXPECT_EQ(seen, (std::vector<std::string>{"E60. 1.    1", "E70. 1.    1", "P 5. 1.    3", "P 5. 1.   12",
                                            "P 5. 2.    1", "P 7. 1.    1"}));
}

TEST_F(AccountsTest, DescriptionsOfAnAccountOrOfTheFirstUnderAPrefix) {
  SmallChart();
  EXPECT_EQ(DESPDC(" 5. 1.   12"), (std::vector<std::string>{"P", "CREDITI", "CLIENTI ITALIA", "ROSSI SPA"}));
  // A master code finds the first account under it, in code order.
  EXPECT_EQ(DESPDC(" 5"), (std::vector<std::string>{"P", "CREDITI", "CLIENTI ITALIA", "BIANCHI SRL"}));
  // The five-character prefix skips both accounts under " 5. 1" and lands on " 5. 2.    1".
  EXPECT_EQ(DESPDC(" 5. 2"), (std::vector<std::string>{"P", "CREDITI", "CLIENTI ESTERO", "MUELLER GMBH"}));
  EXPECT_TRUE(DESPDC(" 9").empty());
  // Codes are compared as text, so "05" does not find master " 5".
  EXPECT_TRUE(DESPDC("05. 1.   12").empty());
  EXPECT_TRUE(DESPDC("   ").empty());
  EXPECT_TRUE(DESPDC("").empty());
}

TEST_F(AccountsTest, BlankCodeNeverOpensTheChart) {
  // Without a chart file an open would fail and report it.
  std::filesystem::remove(folders_.year + "pdc.tdz");
  EXPECT_TRUE(DESPDC("  ").empty());
  EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(AccountsTest, AccountNameOrNothing) {
  SmallChart();
  // The name comes back padded to its 30 stored characters, unlike the trimmed descriptions of
  // DESPDC.
  EXPECT_EQ(CODCON2DES(" 7. 1.    1"), rt::PadR("CASSA CONTANTI", 30));
  EXPECT_EQ(CODCON2DES(" 9. 1.    1"), std::nullopt);
  // An empty setting must not name the first account of the chart.
  EXPECT_EQ(CODCON2DES(""), std::nullopt);
  EXPECT_EQ(CODCON2DES("   "), std::nullopt);
}

TEST_F(AccountsTest, ExactSeekDoesNotTakeALongerCode) {
  SmallChart();
  PDC pdc;
  // Padded to eleven characters, " 5. 1" ends in blanks where an account has its dot and number,
  // so no record matches.
  EXPECT_FALSE(pdc.SeekCode(" 5. 1", true));
  EXPECT_TRUE(pdc.SeekCode(" 5. 1", false));
  EXPECT_TRUE(pdc.SeekCode(" 5. 1.   12", true));
  EXPECT_EQ(pdc.DES_SUBCON(), rt::PadR("ROSSI SPA", 30));
}

TEST_F(AccountsTest, AnotherYearsChartIsReadFromItsOwnFolder) {
  std::filesystem::create_directory(root_.file("2025"));
  const std::string next = root_.file("2025/");
  data::testsupport::MakeTables({folders_.data, folders_.program, next}, {"PDC"});
  AddAccount("P", " 5. 1.    1", "CREDITI", "CLIENTI", "NUOVO SRL", next);
  // The code exists in the 2025 chart alone, so the empty answer shows that the default folder is
  // still the working year's.
  EXPECT_TRUE(DESPDC(" 5. 1.    1").empty());
  EXPECT_EQ(DESPDC(" 5. 1.    1", next)[3], "NUOVO SRL");
}

}  // namespace
}  // namespace accounts
