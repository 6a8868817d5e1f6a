/*
 * Checks the chain parser, the cleaning of typed chains and the rounding of line amounts against
 * tables of worked cases. The amount test changes the shared settings for each case, since TOTSCN
 * reads its decimals from them.
 */
#include "pricing/sconto.h"

#include <gtest/gtest.h>

#include "base/globals.h"

namespace pricing {
namespace {

TEST(Sconto2N, ChainsGiveTheirCompoundPercentage) {
  // An empty piece must neither change the total nor end the chain, hence "10++5"; "100+10" shows
  // that the ceiling also holds when pieces follow the one that reached 100.
  const struct {
    const char* chain;
    double percent;
  } cases[] = {
      {"", 0},       {"   ", 0},       {"0", 0},         {"10", 10},      {"10+5", 14.5},  {"5+10", 14.5},
      {"50+50", 75}, {"10+10+10", 27.1}, {"+", 0},        {"10++5", 14.5}, {"10+", 10},     {"abc", 0},
      {"100", 99.99}, {"100+10", 99.99}, {"99,99", 99.99}, {"10,5", 10.5},  {"10.5", 10.5},  {"-10", -10},
      {" 10 + 5", 14.5},
  };
  for (const auto& c : cases) EXPECT_NEAR(SCONTO2N(c.chain), c.percent, 1e-9) << '"' << c.chain << '"';
}

TEST(CleanSconto, KeepsOnlyDigitsPlusCommaAndPoint) {
  EXPECT_EQ(CLEANSCONTO("  10 + 5 %  "), "10+5");
  // The minus is dropped in cleaning, although SCONTO2N would read "-10" as a negative discount.
  EXPECT_EQ(CLEANSCONTO("-10"), "10");
  EXPECT_EQ(CLEANSCONTO("10,5+2.5"), "10,5+2.5");
  EXPECT_EQ(CLEANSCONTO("sconto"), "");
  EXPECT_EQ(CLEANSCONTO(""), "");
}

TEST(Totscn, RoundsNetPriceAndQuantityBySettings) {
  // The loop overwrites the global settings, so the guard stays in scope for the whole test.
  shell::GlobalsGuard guard;
  auto& s = shell::Glob().settings;
  // With five price decimals, a chain of "100" leaves 10 * 0.01 / 100 = 0.001; with two, that
  // rounds to 0. A plain 100 % is not held and gives 0 in both.
  const struct {
    bool twoDeci;
    int qdec;
    double price, qty;
    const char* chain;  // null: use `percent`
    double percent;
    double amount;
  } cases[] = {
      {false, 0, 100, 3, "10+5", 0, 256.5},
      {false, 0, 10, 1, nullptr, 100, 0},
      {false, 0, 10, 1, "100", 0, 0.001},  // the chain is held at 99.99
      {true, 0, 10, 1, "100", 0, 0},
      {true, 0, 1.23456, 1, nullptr, 0, 1.23},
      {false, 0, 1.23456, 1, nullptr, 0, 1.23456},
      {false, 0, 10, 0.4, nullptr, 0, 0},
      {false, 2, 10, 0.4, nullptr, 0, 4},
      {false, 0, 10, 2.5, nullptr, 0, 30},  // 2.5 counts as 3
      {false, 0, 0, 7, "50", 0, 0},
      {true, 0, 10, 1, nullptr, 33.333, 6.67},
      {true, 0, -2.5, 1, nullptr, 0, -2.5},
      // A net price whose decimal value ends in a half cent rounds up, although
      // the product of the doubles falls a hair below it (1.8449999999999998).
      {true, 0, 2.05, 1, "10", 0, 1.85},
      {true, 0, 4.35, 2, nullptr, 10, 7.84},
      {true, 0, -4.35, 1, nullptr, 10, -3.92},
  };
  for (const auto& c : cases) {
    s.twoDeci = c.twoDeci;
    s.quantityDecimals = c.qdec;
    // The explicit string_view picks the chain overload; the other call picks the plain
    // percentage.
    const double got = c.chain ? TOTSCN(c.price, c.qty, std::string_view(c.chain)) : TOTSCN(c.price, c.qty, c.percent);
    EXPECT_NEAR(got, c.amount, 1e-9) << c.price << " x " << c.qty << " " << (c.chain ? c.chain : "") << c.percent;
  }
}

}  // namespace
}  // namespace pricing
