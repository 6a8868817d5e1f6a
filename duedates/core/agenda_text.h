// The texts the agenda shows for a due date: its one-line description
// (AZSCAD) and a date written out in full (DATAEXT), also used by the
// due-date prints and the counter-sales caption.
#ifndef ZUBO_DUEDATES_CORE_AGENDA_TEXT_H_
#define ZUBO_DUEDATES_CORE_AGENDA_TEXT_H_

#include <string>
#include <string_view>

#include "platform/rt/date.h"

namespace duedates {

// The action, then " " + subject, " " + number and " del " + date (dd/mm/yy)
// for each that is not empty; leading blanks removed.
std::string AZSCAD(std::string_view action, std::string_view subject, std::string_view number,
                   const rt::Date& documentDate);

// "Lunedì 5 Gennaio  2015": weekday, day without a leading zero, month, two
// blanks, four-digit year; "" for the empty date.
std::string DATAEXT(const rt::Date& date);

}  // namespace duedates

#endif  // ZUBO_DUEDATES_CORE_AGENDA_TEXT_H_
