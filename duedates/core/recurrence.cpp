/*
 * Steps a date by a named period and words the period for display, comparing names after trimming
 * trailing blanks.
 */
#include "duedates/core/recurrence.h"

#include "platform/rt/text.h"

namespace duedates {

bool IsPeriod(std::string_view period) {
  const std::string p = rt::RTrim(period);
  return p == "Giorni" || p == "Settimane" || p == "Mesi" || p == "Anni";
}

std::optional<rt::Date> NextOccurrence(const rt::Date& date, std::string_view period, int multiplier) {
  const std::string p = rt::RTrim(period);
  if (p == "Giorni") return date.AddDays(multiplier);
  if (p == "Settimane") return date.AddDays(7L * multiplier);
  // AddMonths keeps the day, or the last day of a shorter month.
  if (p == "Mesi") return date.AddMonths(multiplier);
  // Years go through months to share their month-end rule: 29 February 2024 plus 1 year is 12
  // months on, 28 February 2025.
  if (p == "Anni") return date.AddMonths(12 * multiplier);
  return std::nullopt;
}

std::string CAPTPER(int multiplier, std::string_view period) {
  const std::string p = rt::RTrim(period);
  std::string word = p;
  // An unknown period leaves "1 " with no word, while other multipliers show its text as given.
  if (multiplier == 1) {
    word = p == "Anni"        ? "Anno"
           : p == "Mesi"      ? "Mese"
           : p == "Settimane" ? "Settimana"
           : p == "Giorni"    ? "Giorno"
                              : "";
  }
  return std::to_string(multiplier) + " " + word;
}

}  // namespace duedates
