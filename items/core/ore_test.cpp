/*
 * Checks both conversions on tables of cases, then feeds one into the other to show that they
 * agree.
 */
#include "items/core/ore.h"

#include <gtest/gtest.h>

#include <cmath>

namespace items {
namespace {

TEST(OreTest, DecimalHoursToText) {
  const struct {
    double hours;
    const char* text;
  } cases[] = {{1.5, "1:30"}, {0, "0:00"},     {0.75, "0:45"}, {2.3, "2:18"},
               {100.5, "100:30"}, {1.9999, "2:00"}, {0.9999, "1:00"}, {-1.5, "-1:30"}};
  for (const auto& c : cases) {
    const std::string text = DECI2ORE(c.hours);
    EXPECT_EQ(text.size(), 12u) << c.hours;
    EXPECT_EQ(text, std::string(12 - std::string(c.text).size(), ' ') + c.text) << c.hours;
  }
}

TEST(OreTest, TextToDecimalHours) {
  const struct {
    const char* text;
    double hours;
  } cases[] = {{"1:30", 1.5},   {"        1:30", 1.5}, {"10:05", 10 + 5.0 / 60}, {"0:45", 0.75},
               {"130", 0.5},    {"1:5", 0},          {"1", 0},                 {"", 0},
               {"1:30 ", 1},    {"1:60", 2},         {"-1:30", -1.5}};
  // The last two characters are the minutes whatever they hold: "1:30 " ends in "0 ", which reads
  // as 0 minutes and leaves 1 hour.
  for (const auto& c : cases) EXPECT_NEAR(ORE2DECI(c.text), c.hours, 1e-9) << c.text;
}

TEST(OreTest, RoundTripOfEveryMinute) {
  for (int h : {0, 1, 7, 99}) {
    for (int m = 0; m < 60; ++m) {
      const std::string text = DECI2ORE(h + m / 60.0);
      // Many minutes, such as 1/60 of an hour, have no exact double, so the texts are compared;
      // rounding to whole minutes absorbs the error.
      EXPECT_EQ(DECI2ORE(ORE2DECI(text)), text);
    }
  }
}

}  // namespace
}  // namespace items
