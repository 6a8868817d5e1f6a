// Typed reads of a field of the current record by name, for code that holds
// a table as the engine's DbServer rather than as a DataTable: a field of
// another type, or one the table does not have, reads "" or 0.
#ifndef ZUBO_DATA_FIELD_VALUES_H_
#define ZUBO_DATA_FIELD_VALUES_H_

#include <string>
#include <string_view>

#include "platform/db/dbserver.h"

namespace data {

// The text as stored (blank-padded to the field's width).
std::string TextOf(const db::DbServer& table, std::string_view field);
double NumberOf(const db::DbServer& table, std::string_view field);

}  // namespace data

#endif  // ZUBO_DATA_FIELD_VALUES_H_
