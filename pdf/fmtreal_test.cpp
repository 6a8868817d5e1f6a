#include "pdf/fmtreal.h"

#include <gtest/gtest.h>

namespace {

TEST(FmtRealTest, RoundsAndTrimsWithAPoint) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {12.5, 4, "12.5"},     {3, 4, "3"},          {0, 2, "0"},         {-0.25, 4, "-0.25"},
      {72 / 25.4, 6, "2.834646"}, {200.0 / 255, 3, "0.784"}, {841.9, 4, "841.9"},
      {100, 1, "100"},       {-0.00001, 4, "0"},   {1234567.126, 2, "1234567.13"},
      {0.5, 0, "0"},         {10, 2, "10"},        {0.1 + 0.2, 5, "0.3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pdf::FMTREAL(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
  }
}

TEST(FmtRealTest, RoundToMatchesTheWrittenValue) {
  EXPECT_DOUBLE_EQ(pdf::RoundTo(595.3 / (72 / 25.4), 2), 210.01);
  EXPECT_DOUBLE_EQ(pdf::RoundTo(0.567 / (72 / 25.4), 3), 0.2);
  EXPECT_DOUBLE_EQ(pdf::RoundTo(10 / (72 / 25.4), 3), 3.528);
}

}  // namespace
