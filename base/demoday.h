// Date helpers of the shell: the working date, month ends, weeks from Monday
// to Sunday, and the check of a date range against the working year.
#pragma once

#include <string_view>

#include "platform/rt/date.h"

namespace shell {

// The working date: `date` when it is not empty, else today.
rt::Date DEMODAY(const rt::Date& date = rt::Date());

// The last day of a month (1-12); the empty date for another month.
rt::Date FINEMESE(int year, int month);

// The Monday that starts the date's week / the Sunday that ends it (a Monday
// or a Sunday gives itself); the empty date stays empty.
rt::Date LUNEDATA(const rt::Date& date);
rt::Date DOMEDATA(const rt::Date& date);

// 1 Monday ... 7 Sunday; 0 for the empty date.
int DOWIT(const rt::Date& date);

// 0 when start and end are dates of the working year, neither after today,
// end not before start; 1 when the start fails (empty, another year, after
// today); 2 when the start passes and the end fails. TESTDATE takes the run's
// working year and today.
int TestDateRange(const rt::Date& start, const rt::Date& end, std::string_view workingYear, const rt::Date& today);
int TESTDATE(const rt::Date& start, const rt::Date& end);

}  // namespace shell
