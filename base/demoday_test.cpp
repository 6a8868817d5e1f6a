/*
 * Checks the date helpers against tables of fixed dates, chosen at month, week and year limits.
 * The range rule is tested through TestDateRange, which takes the working year and today as
 * arguments, so its rows give the same result on any day of the run.
 */
#include "base/demoday.h"

#include <gtest/gtest.h>

namespace demoday_test {

using rt::Date;

Date D(int y, int m, int d) { return Date::FromYmd(y, m, d); }

TEST(DemodayTest, GivenDateOrToday) {
  EXPECT_EQ(shell::DEMODAY(D(2024, 3, 5)), D(2024, 3, 5));
  EXPECT_EQ(shell::DEMODAY(), Date::Today());
  EXPECT_EQ(shell::DEMODAY(Date()), Date::Today());
}

TEST(FinemeseTest, Cases) {
  struct Case {
    int year, month;
    Date want;
  };
  // 1900 divides by 100 but not by 400, so its February has 28 days; 2000 divides by 400 and has
  // 29. For months 13 and 0 no day from 31 to 28 is valid, and the loop ends in the empty date.
  const Case cases[] = {
      {2024, 2, D(2024, 2, 29)}, {2023, 2, D(2023, 2, 28)}, {1900, 2, D(1900, 2, 28)}, {2000, 2, D(2000, 2, 29)},
      {2024, 4, D(2024, 4, 30)}, {2024, 12, D(2024, 12, 31)}, {2024, 13, Date()},      {2024, 0, Date()},
  };
  for (const Case& c : cases) EXPECT_EQ(shell::FINEMESE(c.year, c.month), c.want) << c.year << "/" << c.month;
  EXPECT_EQ(rt::DTOC(shell::FINEMESE(2024, 2)), "29/02/24");
}

TEST(WeekTest, MondayToSunday) {
  struct Case {
    Date date, monday, sunday;
    int dow;
  };
  // 31 December 2024 is a Tuesday: one day back gives the 30th, five days on give 5 January 2025.
  const Case cases[] = {
      {D(2024, 3, 6), D(2024, 3, 4), D(2024, 3, 10), 3},     // Wednesday
      {D(2024, 3, 4), D(2024, 3, 4), D(2024, 3, 10), 1},     // Monday gives itself
      {D(2024, 3, 10), D(2024, 3, 4), D(2024, 3, 10), 7},    // Sunday gives itself
      {D(2024, 12, 31), D(2024, 12, 30), D(2025, 1, 5), 2},  // across the year
      {Date(), Date(), Date(), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shell::LUNEDATA(c.date), c.monday) << rt::DTOC(c.date);
    EXPECT_EQ(shell::DOMEDATA(c.date), c.sunday) << rt::DTOC(c.date);
    EXPECT_EQ(shell::DOWIT(c.date), c.dow) << rt::DTOC(c.date);
  }
}

TEST(TestdateTest, Cases) {
  // With today fixed, 15 June still passes as an end and 16 June fails.
  const Date today = D(2024, 6, 15);
  struct Case {
    Date start, end;
    int want;
  };
  const Case cases[] = {
      {D(2024, 1, 1), D(2024, 6, 15), 0},
      {D(2024, 3, 1), D(2024, 3, 1), 0},
      {Date(), D(2024, 3, 1), 1},
      {D(2023, 12, 31), D(2024, 3, 1), 1},   // another year
      {D(2024, 6, 16), D(2024, 6, 20), 1},   // after today
      {D(2024, 3, 1), Date(), 2},
      {D(2024, 3, 1), D(2024, 2, 1), 2},     // end before start
      {D(2024, 3, 1), D(2024, 6, 16), 2},
      {D(2024, 3, 1), D(2025, 1, 1), 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shell::TestDateRange(c.start, c.end, "2024", today), c.want)
        << rt::DTOC(c.start) << " " << rt::DTOC(c.end);
}

}  // namespace demoday_test
