/*
 * Date arithmetic in which the empty date stands for no date; TESTDATE only feeds the working year
 * and today to TestDateRange, so the rule itself reads no globals.
 */
#include "base/demoday.h"

#include <string>

#include "base/globals.h"

namespace shell {

rt::Date DEMODAY(const rt::Date& date) { return date.IsEmpty() ? rt::Date::Today() : date; }

rt::Date FINEMESE(int year, int month) {
  // Counts down to the first valid day: for February 2023, 31 to 29 give the empty date and 28 is
  // returned.
  for (int day = 31; day >= 28; --day) {
    const rt::Date d = rt::Date::FromYmd(year, month, day);
    if (!d.IsEmpty()) return d;
  }
  return rt::Date();
}

// Wednesday 6 March 2024 has DowIt 3, so two days come off: Monday the 4th.
rt::Date LUNEDATA(const rt::Date& date) { return date.IsEmpty() ? date : date - (date.DowIt() - 1); }

rt::Date DOMEDATA(const rt::Date& date) { return date.IsEmpty() ? date : date + (7 - date.DowIt()); }

int DOWIT(const rt::Date& date) { return date.DowIt(); }

int TestDateRange(const rt::Date& start, const rt::Date& end, std::string_view workingYear, const rt::Date& today) {
  const std::string year(workingYear);
  auto passes = [&](const rt::Date& d) {
    return !d.IsEmpty() && std::to_string(d.Year()) == year && d <= today;
  };
  if (!passes(start)) return 1;
  if (!passes(end) || end < start) return 2;
  return 0;
}

int TESTDATE(const rt::Date& start, const rt::Date& end) {
  return TestDateRange(start, end, Glob().workingYear, rt::Date::Today());
}

}  // namespace shell
