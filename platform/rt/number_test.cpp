#include "platform/rt/number.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace rt {
namespace {

TEST(RoundTest, DecimalValueHalfAwayFromZero) {
  struct Case {
    double value;
    int decimals;
    double expected;
  };
  const std::vector<Case> cases = {
      // Binary doubles just below the half: the decimal text decides.
      {1.005, 2, 1.01},
      {2.675, 2, 2.68},
      {1.115, 2, 1.12},
      {0.285, 2, 0.29},
      {-1.005, 2, -1.01},
      {8.325, 2, 8.33},
      {0.045, 2, 0.05},
      {1.0049999, 2, 1.0},
      {0.1 + 0.2, 2, 0.3},
      {9.995, 2, 10.0},
      {0.0005, 3, 0.001},
      {0.0004, 3, 0.0},
      {2.5, 0, 3.0},
      {-2.5, 0, -3.0},
      {0.5, 0, 1.0},
      {0.49, 0, 0.0},
      {1234.56789, 5, 1234.56789},
      {1.23456789e-5, 7, 1.23e-5},
      // Tens and hundreds.
      {1234.5, -1, 1230.0},
      {1235.0, -1, 1240.0},
      {1250.0, -2, 1300.0},
      {-1250.0, -2, -1300.0},
      {49.0, -2, 0.0},
      {50.0, -2, 100.0},
      // Magnitudes at the edges of a double.
      {1e15 + 0.5, 0, 1e15 + 1},
      {1e15 + 0.25, 1, 1e15 + 0.25},
      {5e-324, 2, 0.0},
      {1e300, 2, 1e300},
      {123.0, 400, 123.0},
      {123.0, -400, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Round(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
  }
  EXPECT_TRUE(std::isnan(Round(std::numeric_limits<double>::quiet_NaN(), 2)));
  EXPECT_EQ(Round(std::numeric_limits<double>::infinity(), 2), std::numeric_limits<double>::infinity());
}

TEST(RoundTest, StoredValueCountsAsZero) {
  EXPECT_TRUE(IsZero(0.0004, 3));
  EXPECT_FALSE(IsZero(0.0005, 3));
  EXPECT_TRUE(IsZero(100.10 - 100.0 - 0.10, 2));
  EXPECT_FALSE(IsZero(-0.005, 2));
}

TEST(NumberTest, IntAndMod) {
  EXPECT_EQ(Int(2.9), 2.0);
  EXPECT_EQ(Int(-2.9), -2.0);
  struct Case {
    double a;
    double b;
    double expected;
  };
  const std::vector<Case> cases = {
      {7, 3, 1},       {-7, 3, 2},     {7, -3, -2},    {-7, -3, -1}, {6, 3, 0},
      {5.5, 2, 1.5},   {0.3, 0.1, 0},  {5.3, 2, 1.3},  {1.1, 0.2, 0.1},
      {-0.3, 0.1, 0},  {7, 0, 7},      {0, 5, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Mod(c.a, c.b), c.expected) << c.a << " mod " << c.b;
  }
}

TEST(NumberTest, StrRightAlignedWithOverflow) {
  struct Case {
    double n;
    int len;
    int dec;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {1, 10, 0, "         1"},
      {10, 6, 2, " 10.00"},
      {-1.005, 6, 2, " -1.01"},
      {2.675, 5, 2, " 2.68"},
      {2.5, 3, 0, "  3"},
      {-0.4, 3, 0, "  0"},
      {-123, 4, 0, "-123"},
      {-1234, 4, 0, "****"},
      {12345, 4, 0, "****"},
      {99.996, 5, 2, "*****"},  // rounds to 100.00: six characters
      {1.5, 5, -1, "    2"},
      {1.5, 0, 0, ""},
      {std::numeric_limits<double>::quiet_NaN(), 4, 0, "****"},
      {1e20, 25, 2, " 100000000000000000000.00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Str(c.n, c.len, c.dec), c.expected) << c.n << "," << c.len << "," << c.dec;
  }
  EXPECT_EQ(Str(42), "        42");
}

TEST(NumberTest, FixedAndItalianForms) {
  EXPECT_EQ(FormatFixed(-1.005, 2), "-1.01");
  EXPECT_EQ(FormatFixed(-0.004, 2), "0.00");
  EXPECT_EQ(FormatFixed(72 / 25.4, 6), "2.834646");
  EXPECT_EQ(FormatFixed(12.5, 0), "13");
  EXPECT_EQ(FormatFixed(1234567.891, -3), "1234568");
  struct Case {
    double v;
    int dec;
    bool grouping;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {1234.5, 2, true, "1.234,50"},       {1234.5, 2, false, "1234,50"},
      {1234567.891, 2, true, "1.234.567,89"}, {-1234.5, 2, true, "-1.234,50"},
      {999, 0, true, "999"},               {-999999, 0, true, "-999.999"},
      {-0.004, 2, true, "0,00"},           {0.125, 2, true, "0,13"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatItalian(c.v, c.dec, c.grouping), c.expected) << c.v;
  }
}

TEST(NumberTest, ValReadsTheLeadingNumber) {
  struct Case {
    std::string text;
    double expected;
  };
  const std::vector<Case> cases = {
      {"12AB", 12},    {" 1.5", 1.5},  {"", 0},       {"ABC", 0},      {"41/B", 41},
      {"11/B", 11},    {"-3.25x", -3.25}, {"+7", 7},  {"\t 8", 8},     {".5", 0.5},
      {"5.", 5},       {"-", 0},       {"1,5", 1},    {"1.2.3", 1.2},  {"1e3", 1},
      {"- 5", 0},      {"0001.250", 1.25}, {"2.675", 2.675},
      {"123456789012345678901234567890", 1.2345678901234568e29},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Val(c.text), c.expected) << "'" << c.text << "'";
  }
  EXPECT_FALSE(std::signbit(Val("-0")));
}

TEST(NumberTest, ValItalianReadsCommaDecimals) {
  struct Case {
    std::string text;
    double expected;
  };
  const std::vector<Case> cases = {
      {"1.234,56", 1234.56}, {"10,5", 10.5},   {"12", 12},         {"garbage", 0},
      {"", 0},               {"-1.234.567,8", -1234567.8},         {",5", 0.5},
      {"10.5", 10.5},        {"1.234", 1234},  {"1.2345", 1.2345}, {" 3,50 %", 3.5},
      {"1,5,6", 1.5},        {"12.", 12},      {".123", 0.123},    {"1.234.5", 1234.5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ValItalian(c.text), c.expected) << "'" << c.text << "'";
  }
}

TEST(NumberTest, ParseNumberIsStrict) {
  struct Case {
    std::string text;
    std::optional<double> expected;
  };
  const std::vector<Case> cases = {
      {"2.5", 2.5},     {" -3 ", -3.0},  {"+.5", 0.5},        {"7.", 7.0},
      {"12\r\n", 12.0}, {"", std::nullopt}, {"  ", std::nullopt}, {"1,5", std::nullopt},
      {"1e3", std::nullopt}, {"12AB", std::nullopt}, {"-", std::nullopt}, {".", std::nullopt},
      {"1 2", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseNumber(c.text), c.expected) << "'" << c.text << "'";
  }
}

// Qt sets the process locale from the environment; an Italian one makes
// printf and strtod use ",". Nothing here may change.
TEST(NumberTest, IgnoresCommaDecimalLocale) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "it_IT.UTF-8") == nullptr) {
    GTEST_SKIP() << "locale it_IT.UTF-8 is not installed";
  }
  EXPECT_EQ(Str(1234.5, 10, 2), "   1234.50");
  EXPECT_EQ(Val("1.5"), 1.5);
  EXPECT_EQ(Round(1.005, 2), 1.01);
  EXPECT_EQ(FormatFixed(-2.675, 2), "-2.68");
  EXPECT_EQ(FormatItalian(1234.5, 2, true), "1.234,50");
  EXPECT_EQ(ParseNumber("2.5"), 2.5);
  EXPECT_EQ(Mod(5.3, 2), 1.3);
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
}  // namespace rt
