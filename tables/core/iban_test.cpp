#include "tables/core/iban.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tables {
namespace iban_test {

TEST(CheckIbanTest, Cases) {
  struct Case {
    const char* iban;
    bool ok;
    const char* why;
  };
  const Case cases[] = {
      {"IT60X0542811101000000123456", true, "correct Italian IBAN"},
      {"IT60X0542811101000000123457", false, "account digit changed: check letter fails"},
      {"IT06X0542811101000000123456", false, "check digits swapped"},
      {"it60X0542811101000000123456", false, "country in lower case"},
      {"IT44A1010101010101010101010", false, "check letter sum of 0 (mod 97 would pass)"},
      {"IT60X054281110100000012345", false, "Italian IBAN one character short"},
      {"ES9121000418450200051332", true, "correct Spanish IBAN"},
      {"ES3600000000050000000001", true, "first weighted sum a multiple of 11: digit 0"},
      {"ES3121000418410000000002", true, "second weighted sum leaves 1: digit 1"},
      {"ES9121000418540200051332", false, "Spanish control digits swapped"},
      {"DE89370400440532013000", true, "German IBAN: ISO check only"},
      {"GB82WEST12345698765432", true, "letters inside the account"},
      {"GB82 WEST12345698765432", false, "blank inside"},
      {"DE89370400440532013001", false, "German IBAN with a wrong digit"},
      {"", false, "empty text"},
      {"DE8", false, "too short for the check"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CHECKIBAN(c.iban), c.ok) << c.iban << ": " << c.why;
  }
}

// `iban` with its check digits made right for whatever follows them.
std::string WithCheckDigits(const std::string& iban) {
  const std::string moved = iban.substr(4) + iban.substr(0, 2) + "00";
  int r = 0;
  for (const char c : moved) {
    r = c >= 'A' ? (r * 100 + (c - 'A' + 10)) % 97 : (r * 10 + (c - '0')) % 97;
  }
  const int check = 98 - r;
  return iban.substr(0, 2) + static_cast<char>('0' + check / 10) + static_cast<char>('0' + check % 10) + iban.substr(4);
}

// The check digits pass about one IBAN in 97 of any length: only the
// country's registered length refuses a character too many or too few.
TEST(CheckIbanTest, EveryRegistryCountryHasItsLength) {
  const char* const valid[] = {
      "DE89370400440532013000",          "GB82WEST12345698765432",     "FR1420041010050500013M02606",
      "NL91ABNA0417164300",              "BE68539007547034",           "NO9386011117947",
      "MT84MALT011000012345MTLCAST001S", "CH9300762011623852957",      "AT611904300234573201",
      "SM86U0322509800000000270100",     "PL61109010140000071219812874", "SE4550000000058398257466",
  };
  for (const char* iban : valid) {
    SCOPED_TRACE(iban);
    const std::string text = iban;
    ASSERT_EQ(WithCheckDigits(text), text);
    EXPECT_TRUE(CHECKIBAN(text));
    EXPECT_EQ(IbanLength(text.substr(0, 2)), text.size());
    EXPECT_FALSE(CHECKIBAN(WithCheckDigits(text + "0"))) << "one character too many";
    EXPECT_FALSE(CHECKIBAN(WithCheckDigits(text.substr(0, text.size() - 1)))) << "one character too few";
  }
  EXPECT_EQ(IbanLength("IT"), 27u);
  EXPECT_EQ(IbanLength("ES"), 24u);
  EXPECT_EQ(IbanLength("LC"), 32u);
  EXPECT_EQ(IbanLength("RU"), 33u);
  // A code outside the registry keeps the check digits as its only test.
  EXPECT_EQ(IbanLength("XX"), std::nullopt);
  EXPECT_TRUE(CHECKIBAN(WithCheckDigits("XX00123456789012")));
  EXPECT_FALSE(CHECKIBAN("XX00123456789012"));
}

TEST(TestIbanTest, JoinsTrimmedBoxesAndCutsTheNationalParts) {
  const std::vector<std::string> it{" IT60", "X054 ", "2811", "1010", "0000", "0123", "456", "", ""};
  const IbanParts p = TESTIBAN(it);
  EXPECT_TRUE(p.ok);
  EXPECT_EQ(p.iban, "IT60X0542811101000000123456");
  EXPECT_EQ(p.abi, "05428");
  EXPECT_EQ(p.cab, "11101");
  EXPECT_EQ(p.account, "000000123456");

  const std::vector<std::string> es{"ES91", "2100", "0418", "4502", "0005", "1332", "", "", ""};
  const IbanParts e = TESTIBAN(es);
  EXPECT_TRUE(e.ok);
  EXPECT_EQ(e.abi, "2100");
  EXPECT_EQ(e.cab, "0418");
  EXPECT_EQ(e.account, "0200051332");

  const std::vector<std::string> de{"DE89", "3704", "0044", "0532", "0130", "00", "", "", ""};
  const IbanParts d = TESTIBAN(de);
  EXPECT_TRUE(d.ok);
  EXPECT_EQ(d.abi + d.cab + d.account, "");

  const std::vector<std::string> blanks(9, "    ");
  const IbanParts none = TESTIBAN(blanks);
  EXPECT_TRUE(none.ok);
  EXPECT_EQ(none.iban, "");

  // A bad IBAN still returns what was typed and its positional parts.
  const std::vector<std::string> bad{"IT60", "X054", "2811", "1010", "0000", "0123", "457", "", ""};
  const IbanParts b = TESTIBAN(bad);
  EXPECT_FALSE(b.ok);
  EXPECT_EQ(b.abi, "05428");
  const std::vector<std::string> shortIt{"IT60", "X0"};
  EXPECT_EQ(TESTIBAN(shortIt).abi, "0");  // what there is of characters 6-10
  EXPECT_EQ(TESTIBAN(shortIt).cab, "");
}

TEST(IbanBoxesTest, StoredIbanCutByCountryLayout) {
  EXPECT_EQ(IbanBoxes("IT60X0542811101000000123456"),
            (std::vector<std::string>{"IT60", "X054", "2811", "1010", "0000", "0123", "456", "", ""}));
  EXPECT_EQ(IbanBoxes("ES9121000418450200051332"),
            (std::vector<std::string>{"ES91", "2100", "0418", "4502", "0005", "1332", "", "", ""}));
  EXPECT_EQ(IbanBoxes("MT84MALT011000012345MTLCAST001S"),
            (std::vector<std::string>{"MT84", "MALT", "0110", "0001", "2345", "MTLC", "AST0", "01S", ""}));
  EXPECT_EQ(IbanLayoutOf("IT").boxes, 7);
  EXPECT_EQ(IbanLayoutOf("ES").lastBoxChars, 4);
}

}  // namespace iban_test
}  // namespace tables
