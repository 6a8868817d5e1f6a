// SUMSCAD: the signed total of the due dates of one state in a date range,
// receivables adding and payables subtracting, as the balances need it.
// The table's order, scopes, filter and record are put back afterwards and
// its views do not follow the walk.
#ifndef ZUBO_DUEDATES_CORE_SUMSCAD_H_
#define ZUBO_DUEDATES_CORE_SUMSCAD_H_

#include <string_view>

#include "platform/rt/date.h"

namespace duedates {

class TODO;

// Which due dates count. The numbers are the ones the balances' radio
// buttons give (0 payables, 1 all, 2 receivables).
enum class SumMode { kPayables = 0, kAll = 1, kReceivables = 2 };

// Amounts not above zero are skipped; `subject` empty counts every subject,
// else only that one (trailing blanks ignored).
double SUMSCAD(TODO& todo, const rt::Date& from, const rt::Date& to, std::string_view subject, SumMode mode,
               std::string_view state);

}  // namespace duedates

#endif  // ZUBO_DUEDATES_CORE_SUMSCAD_H_
