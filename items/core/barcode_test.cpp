/*
 * Checks the barcode functions at both levels: the strings a barcode font draws and the strings of
 * 0 and 1 that become printed bars. The font cases for EAN-13 depend on the configured code length
 * in the shared settings, so each case sets it before the call. The label cases rest on the
 * encoders tested before them: a label's bars are compared with the output of the encoder that
 * should have been chosen.
 */
#include "items/core/barcode.h"

#include <gtest/gtest.h>

#include "base/globals.h"

namespace items {
namespace {

struct Ean13Case {
  int length;
  const char* code;
  const char* out;
};

class Ean13Test : public ::testing::TestWithParam<Ean13Case> {
 protected:
  shell::GlobalsGuard guard_;
};

TEST_P(Ean13Test, FontString) {
  // EAN13 takes no length argument and reads this setting instead; with 14 or 20 configured the
  // expected result is empty.
  shell::Glob().settings.nbCod = GetParam().length;
  const std::string out = EAN13(GetParam().code);
  EXPECT_EQ(out, GetParam().out);
  if (!out.empty()) {
    EXPECT_EQ(out.size(), 16u);
  }
}

// First digit 8 is drawn as ')', eight places after the '!' of 0, and also decides which of the
// next six digits turn lower case: 001234 becomes AaBcdE. The last six, check digit included, stay
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, Ean13Test,
                         ::testing::Values(Ean13Case{12, "800123456789", "),AaBcdE/567897,"},
                                           Ean13Case{12, "123", "!,AAAAAA/001236,"},
                                           Ean13Case{13, "400638133393", "%,AaGDib/333931,"},
                                           Ean13Case{13, "4006381333931", "%,AaGDib/333931,"},
                                           // The stored 13th digit is drawn as given.
                                           Ean13Case{13, "4006381333930", "%,AaGDib/333930,"},
                                           Ean13Case{14, "400638133393", ""}, Ean13Case{20, "1", ""}));

TEST(BarcodeTest, CheckDigitAndValidity) {
  // Zeros fill the code to twelve digits, then the weights from the right are 3, 1, 3: 3*3 + 2*1 +
  // 1*3 = 14, and 6 completes 20.
  EXPECT_EQ(CHECKEAN("123"), "0000000001236");
  EXPECT_EQ(CHECKEAN("400638133393"), "4006381333931");
  EXPECT_EQ(CHECKEAN("800123456789"), "8001234567897");
  // A wrong check digit, a short code or a letter is refused.
  EXPECT_TRUE(Ean13Valid("4006381333931"));
  EXPECT_FALSE(Ean13Valid("4006381333930"));
  EXPECT_FALSE(Ean13Valid("400638133393"));
  EXPECT_FALSE(Ean13Valid("40063813339A1"));
}

struct Code128Case {
  const char* text;
  const char* out;
};

class Code128Test : public ::testing::TestWithParam<Code128Case> {};

TEST_P(Code128Test, FontString) { EXPECT_EQ(CODE128(GetParam().text), GetParam().out); }

// A and B have the values 33 and 34, so the check symbol of "AB" is (104 + 33 + 2*34) % 103 = 102,
// drawn as 302. Outer blanks must not count.
INSTANTIATE_TEST_SUITE_P(Cases, Code128Test,
                         ::testing::Values(Code128Case{"", "B515@"}, Code128Case{"123", "B461560506854@"},
                                           Code128Case{"AB", "B089809302@"}, Code128Case{"  AB ", "B089809302@"}));

TEST(Code128OutsideSetBTest, DrawnAsQuestionMark) {
  EXPECT_EQ(CODE128("A\tB"), CODE128("A?B"));
  EXPECT_EQ(CODE128("caff\xc3\xa8"), CODE128("caff??"));
}

TEST(Code128SymbolsTest, SingleValuesMatchTheTable) {
  // Value v is the character v + 32; the check symbol then is (104 + v) % 103.
  EXPECT_EQ(CODE128("A A").substr(4, 3), "155");  // 0: 212222
  // Each output character packs one bar and the space after it as '0' + (bar - 1) + 4 * (space -
  // 1): widths 2,2 give '5' and 2,1 give '1'.
  EXPECT_EQ(CODE128("!").substr(1, 3), "515");   // 1: 222122
  EXPECT_EQ(CODE128(",").substr(1, 3), "056");   // 12: 112232
  EXPECT_EQ(CODE128("]").substr(1, 3), "5<0");   // 61: 221411
  EXPECT_EQ(CODE128("|").substr(1, 3), "00;");   // 92: 111143
}

// The bar patterns a printer draws; the label tests scan them.
TEST(BarPatterns, HaveTheirSymbolsShape) {
  const std::string ean = Ean13Modules("4006381333931");
  ASSERT_EQ(ean.size(), 95u);
  EXPECT_TRUE(ean.starts_with("101"));
  // The centre guard follows the start guard and six digits of seven modules: 3 + 6*7 = 45.
  EXPECT_EQ(ean.substr(45, 5), "01010");
  EXPECT_TRUE(ean.ends_with("101"));
  for (const char* bad : {"400638133393", "40063813339310", "40063813339X1"}) EXPECT_EQ(Ean13Modules(bad), "");
  const std::string lot = Code128BModules("L-1");
  EXPECT_EQ(lot.size(), 11u * 6 + 2);  // start, three characters, check, stop of 13
  EXPECT_TRUE(lot.starts_with("11010010000"));  // start B
  EXPECT_TRUE(lot.ends_with("1100011101011"));  // stop
  EXPECT_EQ(Code128BModules("è"), Code128BModules("??"));
}

// A label's symbol carries the item's own code: never another item's.
TEST(LabelBarcodeTest, EachCodeGetsTheSymbolThatScansAsItself) {
  const struct {
    const char* code;
    const char* text;
    bool ean;
  } cases[] = {
      {"123456789012", "1234567890128", true}, {"8001234567897", "8001234567897", true},
      {"8001234567890", "8001234567890", false}, {"12345678901234", "12345678901234", false},
      {"VITE8", "VITE8", false},               {"  4711", "4711", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const LabelCode l = LabelBarcode(c.code);
    EXPECT_EQ(l.text, c.text);
    EXPECT_EQ(l.modules == Ean13Modules(c.text), c.ean);
    // Two empty patterns would pass the comparison above as equal, so bars must also be present.
    EXPECT_FALSE(l.modules.empty());
  }
  EXPECT_EQ(LabelBarcode("4711").modules, Code128CModules("4711"));
  EXPECT_EQ(LabelBarcode("471").modules, Code128CModules("471"));
  EXPECT_EQ(LabelBarcode("A-1").modules, Code128BModules("A-1"));
  // Code128BModules would draw question marks here, which scan as a different code; a label gets
  // no bars and a reason instead.
  EXPECT_TRUE(LabelBarcode("VITE\xC3\xA8").modules.empty());
  EXPECT_FALSE(LabelBarcode("VITE\xC3\xA8").why.empty());
  EXPECT_TRUE(LabelBarcode("   ").modules.empty());
}

}  // namespace
}  // namespace items
