// Fitting texts into boxes and the number text with the library switches.
#include "invpdf/text_helpers.h"

#include <gtest/gtest.h>

#include "invpdf/invpdf_test_support.h"

namespace invpdf {
namespace {

const std::string kFonts = invpdf_test::ExeFolder();

TEST(FormStr, TextsThatFitKeepSizeAndLineHeight) {
  const Fitted f = FormStr({"Cliente Bianchi", "Via Verdi 3", "10100 Torino (TO)"}, 75, 20, "Times", "", 10, 5, kFonts);
  EXPECT_EQ(f.lines, (std::vector<std::string>{"Cliente Bianchi", "Via Verdi 3", "10100 Torino (TO)"}));
  EXPECT_DOUBLE_EQ(f.size, 10);
  EXPECT_DOUBLE_EQ(f.lineHeight, 5);
}

TEST(FormStr, TooManyRowsShrinkByTheFactorsUntilTheyFit) {
  // Four rows allowed, six given: 0.9 (two thirds fit) until the rows fit:
  // 9, 8.1, 7.29 keep 4 or 5 rows; 6.561 gives six rows of 3.2805.
  const Fitted f = FormStr({"a", "b", "c", "d", "e", "f"}, 75, 20, "Times", "", 10, 5, kFonts);
  EXPECT_EQ(f.lines.size(), 6u);
  EXPECT_NEAR(f.size, 6.561, 1e-9);
  EXPECT_NEAR(f.lineHeight, 3.2805, 1e-9);
  // Far too many rows: 0.8 steps, and the loop still ends.
  const Fitted many = FormStr(std::vector<std::string>(40, "riga"), 75, 20, "Times", "", 10, 5, kFonts);
  EXPECT_EQ(many.lines.size(), 40u);
  EXPECT_LE(many.lineHeight * 40, 20 + 1e-9);
}

TEST(FormStr, EmptyListAndEmptyText) {
  const Fitted f = FormStr({}, 75, 20, "Times", "", 10, 5, kFonts);
  EXPECT_TRUE(f.lines.empty());
  EXPECT_DOUBLE_EQ(f.size, 10);
  EXPECT_TRUE(CutStr2("", 50, "Times", "", 10, kFonts).empty());
  EXPECT_EQ(CutStr2("corto", 50, "Times", "", 10, kFonts), std::vector<std::string>{"corto"});
}

TEST(NStr, FollowsTheLibrarySwitches) {
  struct Case {
    bool price;
    int qty;
    double value;
    int kind, decimals;
    bool zero;
    const char* expected;
  };
  const Case cases[] = {
      {false, 0, 3, 0, 9, false, "3"},         {false, 2, 3, 0, 9, false, "3,00"},
      {false, 3, 1.235, 0, 9, false, "1,235"}, {false, 2, 1.235, 0, 9, false, "1,24"},
      {false, 0, 0, 0, 9, false, ""},          {false, 0, 12.5, 1, 9, false, "12,50000"},
      {true, 0, 12.5, 1, 9, false, "12,50"},   {false, 0, 1234.5, 1, 2, true, "1.234,50"},
      {false, 0, 0, 1, 2, true, "0,00"},
  };
  for (const Case& c : cases) {
    Switches() = {c.price, c.qty};
    EXPECT_EQ(NStr(c.value, c.kind, c.decimals, c.zero), c.expected) << c.value << " " << c.kind;
  }
  Switches() = {};
}

}  // namespace
}  // namespace invpdf
