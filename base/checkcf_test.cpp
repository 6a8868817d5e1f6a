#include "base/checkcf.h"

#include <gtest/gtest.h>

#include "base/checkiva.h"

namespace checkcf_test {

TEST(CheckcfTest, Codes) {
  struct Case {
    const char* code;
    bool valid;
  };
  const Case cases[] = {
      {"RSSMRA80A01H501U", true},
      {"MRTMTT25D09F205Z", true},
      {"BNCGVN75L15F205G", true},
      {"VRDGPP13R10B293P", true},
      {"RSSMRA80A01H50MM", true},   // homonym code: letter in place of the last digit
      {"RSSMRA8LA01H5LMI", true},   // several digits replaced
      {"RSSMRA80A01H501A", false},  // wrong control letter
      {"RSSMRA80A01H50MU", false},  // homonym letter with the original control
      {"rssmra80a01h501u", false},  // lower case is outside the tables
      {"RSSMRA80A01H501", false},   // 15 characters
      {"RSSMRA80A01H501UX", false},
      {"RSSMRA80A01H5-1U", false},
      {"", true},                   // an empty code passes
  };
  for (const Case& c : cases) EXPECT_EQ(shell::CHECKCF(c.code), c.valid) << c.code;
}

TEST(CheckcfTest, ControlOfSumZeroIsA) {
  // "1" at an odd position and "0" at an even one weigh 0: the control is "A".
  EXPECT_EQ(shell::FiscalCodeSum("101010101010101"), 0);
  EXPECT_TRUE(shell::CHECKCF("101010101010101A"));
}

TEST(CheckcfTest, TheShapeOfAPersonsCode) {
  struct Case {
    const char* code;
    bool shaped;
  };
  const Case cases[] = {
      {"RSSMRA80A01H501U", true},
      {"RSSMRA8LA01H5LMI", true},   // homonym letters in place of digits
      {"RSSMRA80A01F2Q5N", true},
      {"101010101010101A", false},  // right control letter, no code's form
      {"123456789012345A", false},
      {"RSSMRA8XA01F205U", false},  // X stands for no digit
      {"RSSMRA80Z01F205T", false},  // no month Z
      {"RSSMRA80A01120 5A", false},
      {"RSSMRA80A01H501", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(shell::FiscalCodeShape(c.code), c.shaped) << c.code;
}

TEST(WhcharTest, Sums) {
  EXPECT_EQ(shell::WHCHAR(""), 0);
  EXPECT_EQ(shell::WHCHAR("A"), 1);
  EXPECT_EQ(shell::WHCHAR("0A"), 1);    // odd 0 -> 1, even A -> 0
  EXPECT_EQ(shell::WHCHAR("Z9"), 32);   // odd Z -> 23, even 9 -> 9
  EXPECT_EQ(shell::WHCHAR("K"), 2);
  EXPECT_EQ(shell::WHCHAR("AbC"), 0);   // a lower-case letter makes the whole sum 0
  EXPECT_EQ(shell::FiscalCodeSum("AbC"), std::nullopt);
}

TEST(CheckivaTest, Numbers) {
  struct Case {
    const char* number;
    const char* country;
    bool valid;
  };
  const Case cases[] = {
      {"12345678903", "IT", true},
      {"00743110157", "IT", true},
      {"00488410010", "IT", true},
      {"00159560366", "IT", true},
      {"02313821007", "IT", true},
      {" 00905811006 ", "IT", true},
      {"12345678901", "IT", false},
      {"0074311015", "IT", false},
      {"0074311015A", "IT", false},
      {"", "IT", false},
      {"00743110157", "it", true},
      {"12345678Z", "ES", true},    // DNI
      {"12345678A", "ES", false},
      {"12345678z", "ES", true},
      {"X1234567L", "ES", true},    // NIE
      {"Y1234567X", "ES", true},
      {"Z7654321H", "ES", true},
      {"X1234567A", "ES", false},
      {"B12345674", "ES", true},    // CIF, control digit
      {"B1234567D", "ES", false},   // this entity letter takes a digit
      {"Q5810800B", "ES", true},    // CIF, control letter
      {"Q58108002", "ES", false},
      {"G28158004", "ES", true},    // either form
      {"G2815800D", "ES", true},
      {"I12345674", "ES", false},   // no such entity letter
      {"1234", "ES", false},
      {"whatever", "DE", true},
      {"whatever", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(shell::CHECKIVA(c.number, c.country), c.valid) << c.number << " " << c.country;
}

}  // namespace checkcf_test
