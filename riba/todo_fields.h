// Reading and writing the due-date table TODO by field name, until its
// table class is shared: the few typed reads the bank-receipt code needs.
#ifndef ZUBO_RIBA_TODO_FIELDS_H_
#define ZUBO_RIBA_TODO_FIELDS_H_

#include <memory>
#include <string>
#include <string_view>

#include "data/datatable.h"
#include "platform/db/dbserver.h"
#include "platform/rt/date.h"

namespace riba {

// A date field of the current record; the empty date for another type.
rt::Date DayOf(const db::DbServer& table, std::string_view field);
// A text field as stored (blank-padded); "" for another type.
std::string TextOf(const db::DbServer& table, std::string_view field);
// A numeric field; 0 for another type.
double NumOf(const db::DbServer& table, std::string_view field);
// A logical field; false for another type.
bool FlagOf(const db::DbServer& table, std::string_view field);

// The due-date table of the working year (shared, read-write).
std::unique_ptr<data::DataTable> OpenTodo();

// The category of bank receipts as TODO stores it (20 characters).
inline constexpr std::string_view kRibaCategory = "Ri.Ba.              ";

}  // namespace riba

#endif  // ZUBO_RIBA_TODO_FIELDS_H_
