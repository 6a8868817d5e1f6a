#include "platform/rt/date.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rt {
namespace {

TEST(DateTest, EmptyDate) {
  const Date empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.JulianDay(), 0);
  EXPECT_EQ(empty.Year(), 0);
  EXPECT_EQ(empty.Dow(), 0);
  EXPECT_TRUE(empty.AddDays(5).IsEmpty());
  EXPECT_TRUE((empty + 1).IsEmpty());
  EXPECT_TRUE(empty.AddMonths(1).IsEmpty());
  EXPECT_TRUE(empty.EndOfMonth().IsEmpty());
  const Date first = Date::FromYmd(1, 1, 1);
  EXPECT_LT(empty, first);
  EXPECT_EQ(empty, Date());
  EXPECT_EQ(DTOC(empty), "  /  /  ");
  EXPECT_EQ(DTOC(empty, true), "  /  /    ");
  EXPECT_EQ(DTOS(empty), "        ");
  EXPECT_EQ(DISO(empty), "");
}

TEST(DateTest, ValidationAndParts) {
  struct Case {
    int y, m, d;
    bool valid;
  };
  const std::vector<Case> cases = {
      {2024, 2, 29, true},  {2023, 2, 29, false}, {1900, 2, 29, false}, {2000, 2, 29, true},
      {2024, 4, 31, false}, {2024, 13, 1, false}, {2024, 0, 1, false},  {2024, 1, 0, false},
      {0, 1, 1, false},     {1, 1, 1, true},      {9999, 12, 31, true}, {10000, 1, 1, false},
  };
  for (const auto& c : cases) {
    const Date d = Date::FromYmd(c.y, c.m, c.d);
    EXPECT_EQ(!d.IsEmpty(), c.valid) << c.y << "-" << c.m << "-" << c.d;
    if (c.valid) {
      EXPECT_EQ(d.Year(), c.y);
      EXPECT_EQ(d.Month(), c.m);
      EXPECT_EQ(d.Day(), c.d);
      EXPECT_EQ(Date::FromJulianDay(d.JulianDay()), d);
    }
  }
  EXPECT_EQ(Date::FromYmd(2000, 1, 1).JulianDay(), 2451545);
  EXPECT_TRUE(Date::FromJulianDay(5).IsEmpty());
  EXPECT_EQ(Date::DaysInMonth(2024, 2), 29);
  EXPECT_EQ(Date::DaysInMonth(2100, 2), 28);
  EXPECT_EQ(Date::DaysInMonth(2024, 13), 0);
}

TEST(DateTest, DayOfWeek) {
  // 2024-06-09 was a Sunday.
  const Date sunday = Date::FromYmd(2024, 6, 9);
  EXPECT_EQ(sunday.Dow(), 1);
  EXPECT_EQ(sunday.DowIt(), 7);
  EXPECT_EQ((sunday + 1).Dow(), 2);
  EXPECT_EQ((sunday + 1).DowIt(), 1);
  EXPECT_EQ((sunday - 1).Dow(), 7);
  EXPECT_EQ((sunday - 1).DowIt(), 6);
  EXPECT_EQ(Date::FromYmd(2000, 1, 1).DowIt(), 6);  // a Saturday
}

TEST(DateTest, DayArithmetic) {
  const Date feb28 = Date::FromYmd(2024, 2, 28);
  EXPECT_EQ(feb28 + 1, Date::FromYmd(2024, 2, 29));
  EXPECT_EQ(feb28 + 2, Date::FromYmd(2024, 3, 1));
  EXPECT_EQ(Date::FromYmd(2023, 2, 28) + 1, Date::FromYmd(2023, 3, 1));
  EXPECT_EQ(Date::FromYmd(2100, 2, 28) + 1, Date::FromYmd(2100, 3, 1));
  EXPECT_EQ(Date::FromYmd(2024, 12, 31) + 1, Date::FromYmd(2025, 1, 1));
  EXPECT_EQ(Date::FromYmd(2025, 1, 1) - Date::FromYmd(2024, 1, 1), 366);
  EXPECT_EQ(Date::FromYmd(2024, 1, 1) - Date::FromYmd(2025, 1, 1), -366);
  EXPECT_EQ(Date::FromYmd(2024, 3, 1) - 1, Date::FromYmd(2024, 2, 29));
  EXPECT_TRUE((Date::FromYmd(9999, 12, 31) + 1).IsEmpty());
  EXPECT_TRUE((Date::FromYmd(1, 1, 1) - 1).IsEmpty());
  EXPECT_TRUE(Date::FromYmd(2024, 1, 1).AddDays(9'000'000'000'000'000'000L).IsEmpty());
  EXPECT_LT(Date::FromYmd(2024, 1, 1), Date::FromYmd(2024, 1, 2));
}

TEST(DateTest, MonthsAndEndOfMonth) {
  struct Case {
    Date from;
    int months;
    Date expected;
  };
  const std::vector<Case> cases = {
      {Date::FromYmd(2024, 1, 31), 1, Date::FromYmd(2024, 2, 29)},
      {Date::FromYmd(2023, 1, 31), 1, Date::FromYmd(2023, 2, 28)},
      {Date::FromYmd(2024, 3, 31), -1, Date::FromYmd(2024, 2, 29)},
      {Date::FromYmd(2024, 5, 31), 1, Date::FromYmd(2024, 6, 30)},
      {Date::FromYmd(2024, 11, 15), 2, Date::FromYmd(2025, 1, 15)},
      {Date::FromYmd(2024, 1, 15), -13, Date::FromYmd(2022, 12, 15)},
      {Date::FromYmd(2024, 2, 29), 12, Date::FromYmd(2025, 2, 28)},
      {Date::FromYmd(2024, 2, 29), 48, Date::FromYmd(2028, 2, 29)},
      {Date::FromYmd(2024, 8, 31), 0, Date::FromYmd(2024, 8, 31)},
      {Date::FromYmd(9999, 12, 1), 1, Date()},
      {Date::FromYmd(1, 1, 1), -1, Date()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.from.AddMonths(c.months), c.expected) << DISO(c.from) << " + " << c.months;
  }
  EXPECT_EQ(Date::FromYmd(2024, 2, 10).EndOfMonth(), Date::FromYmd(2024, 2, 29));
  EXPECT_EQ(Date::FromYmd(2023, 2, 1).EndOfMonth(), Date::FromYmd(2023, 2, 28));
  EXPECT_EQ(Date::FromYmd(2024, 4, 30).EndOfMonth(), Date::FromYmd(2024, 4, 30));
  EXPECT_EQ(Date::FromYmd(2024, 12, 5).EndOfMonth(), Date::FromYmd(2024, 12, 31));
}

TEST(DateTest, CtodReadsTextForms) {
  struct Case {
    std::string text;
    Date expected;
  };
  const std::vector<Case> cases = {
      {"15/03/24", Date::FromYmd(2024, 3, 15)},
      {"01/01/57", Date::FromYmd(1957, 1, 1)},
      {"31/12/99", Date::FromYmd(1999, 12, 31)},
      {"01/01/00", Date::FromYmd(2000, 1, 1)},
      {"31/12/56", Date::FromYmd(2056, 12, 31)},
      {"31/12/2024", Date::FromYmd(2024, 12, 31)},
      {"01/01/1956", Date::FromYmd(1956, 1, 1)},
      {"1/1/24", Date::FromYmd(2024, 1, 1)},
      {" 1/ 1/24", Date::FromYmd(2024, 1, 1)},
      {"15-03-24", Date::FromYmd(2024, 3, 15)},
      {"15.03.2024", Date::FromYmd(2024, 3, 15)},
      {"29/02/24", Date::FromYmd(2024, 2, 29)},
      // Malformed or impossible: the empty date.
      {"", Date()},
      {"   ", Date()},
      {"  /  /  ", Date()},
      {"  /  /    ", Date()},
      {"31/02/24", Date()},
      {"29/02/23", Date()},
      {"ab/cd/ef", Date()},
      {"15/03", Date()},
      {"15/03/24/1", Date()},
      {"15/03/124", Date()},
      {"15/3/2", Date()},
      {"115/03/24", Date()},
      {"-1/03/24", Date()},
      {"15/+3/24", Date()},
      {"00/01/24", Date()},
      {"15/ /24", Date()},
      {"2024-03-15", Date()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CTOD(c.text), c.expected) << "'" << c.text << "'";
  }
}

// Puts the default epoch back even when an expectation fails.
struct EpochRestorer {
  ~EpochRestorer() { SetEpoch(1957); }
};

TEST(DateTest, EpochIsSettable) {
  ASSERT_EQ(Epoch(), 1957);
  const EpochRestorer restore;
  SetEpoch(1980);
  EXPECT_EQ(CTOD("01/01/80"), Date::FromYmd(1980, 1, 1));
  EXPECT_EQ(CTOD("01/01/79"), Date::FromYmd(2079, 1, 1));
  SetEpoch(5);  // refused
  EXPECT_EQ(Epoch(), 1980);
}

TEST(DateTest, TextFormsRoundTrip) {
  const Date d = Date::FromYmd(2024, 3, 5);
  EXPECT_EQ(DTOC(d), "05/03/24");
  EXPECT_EQ(DTOC(d, true), "05/03/2024");
  EXPECT_EQ(DTOC(Date::FromYmd(1999, 12, 31)), "31/12/99");
  EXPECT_EQ(DTOS(d), "20240305");
  EXPECT_EQ(DISO(d), "2024-03-05");
  EXPECT_EQ(DTOS(Date::FromYmd(7, 1, 2)), "00070102");
  EXPECT_EQ(STOD("20240305"), d);
  EXPECT_EQ(ISOD("2024-03-05"), d);
  EXPECT_EQ(CTOD(DTOC(d)), d);
  for (const char* bad : {"        ", "2024035", "202403050", "2024O305", "20240230", "00000101", ""}) {
    EXPECT_TRUE(STOD(bad).IsEmpty()) << "'" << bad << "'";
  }
  for (const char* bad : {"2024/03/05", "2024-3-5", "2024-02-30", "24-03-05", "", "2024-03-05x"}) {
    EXPECT_TRUE(ISOD(bad).IsEmpty()) << "'" << bad << "'";
  }
}

TEST(DateTest, ClockReadings) {
  EXPECT_FALSE(Date::Today().IsEmpty());
  const std::string now = TimeNow();
  ASSERT_EQ(now.size(), 8u);
  EXPECT_EQ(now[2], ':');
  EXPECT_EQ(now[5], ':');
  const long s = SecondsNow();
  EXPECT_GE(s, 0);
  EXPECT_LT(s, 86401);
}

}  // namespace
}  // namespace rt
