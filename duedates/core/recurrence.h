// Recurring due dates: the periods a due date may repeat by, the date of
// its next occurrence and the short caption that shows a recurrence.
//
// Contract:
// - Periods are "Giorni", "Settimane", "Mesi" and "Anni", matched with
//   trailing blanks ignored; anything else is no recurrence.
// - NextOccurrence never gives an empty date for a real period: a day that
//   the target month lacks (the 31st before a 30-day month or February, 29
//   February in a common year) becomes that month's last day. A multiplier
//   of 0 gives the date itself. An unknown period gives nullopt, and the
//   caller tells the user.
#ifndef ZUBO_DUEDATES_CORE_RECURRENCE_H_
#define ZUBO_DUEDATES_CORE_RECURRENCE_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rt/date.h"

namespace duedates {

inline constexpr std::string_view kNoRecurrence = "Nessuna";
// The choices of the recurrence list, in the order shown.
inline constexpr std::array<std::string_view, 5> kPeriodChoices = {"Nessuna", "Anni", "Mesi", "Settimane", "Giorni"};

// True for one of the four periods.
bool IsPeriod(std::string_view period);

std::optional<rt::Date> NextOccurrence(const rt::Date& date, std::string_view period, int multiplier);

// "1 Mese", "3 Mesi", "0 Giorni": the multiplier, a blank, and the period
// (its singular for a multiplier of 1).
std::string CAPTPER(int multiplier, std::string_view period);

}  // namespace duedates

#endif  // ZUBO_DUEDATES_CORE_RECURRENCE_H_
