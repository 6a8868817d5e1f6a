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
