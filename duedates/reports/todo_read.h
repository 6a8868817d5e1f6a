// Typed reads of the due-date table's fields by name, for the prints.
#ifndef ZUBO_DUEDATES_REPORTS_TODO_READ_H_
#define ZUBO_DUEDATES_REPORTS_TODO_READ_H_

#include <string>
#include <string_view>

#include "platform/db/dbserver.h"
#include "platform/rt/date.h"

namespace duedates::reports {

std::string TextField(const db::DbServer& t, std::string_view field);
double NumField(const db::DbServer& t, std::string_view field);
bool FlagField(const db::DbServer& t, std::string_view field);
rt::Date DateField(const db::DbServer& t, std::string_view field);

}  // namespace duedates::reports

#endif  // ZUBO_DUEDATES_REPORTS_TODO_READ_H_
