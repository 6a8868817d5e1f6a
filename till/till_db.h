// Small helpers the till's logic shares: appending a whole record, opening
// a dictionary table by name, and the date and time texts of the till.
#ifndef ZUBO_TILL_TILL_DB_H_
#define ZUBO_TILL_TILL_DB_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/record_write.h"
#include "platform/rt/date.h"

namespace till {

// Appends a record filled by `fill` and committed under the append's own
// lock (released afterwards); the record number, 0 when nothing was written.
template <typename Table, typename Fill>
uint32_t AppendRow(Table& table, Fill fill) {
  uint32_t recno = 0;
  const data::WriteResult r = data::AppendRecord(table, [&](db::DbServer&) {
    recno = table.RecNo();
    return fill(table);
  });
  return r == data::WriteResult::kWritten ? recno : 0;
}

// A dictionary table by its symbol (null when unknown).
inline std::unique_ptr<data::DataTable> OpenNamed(std::string_view symbol, bool readOnly = false) {
  return data::OpenTable(symbol, {}, true, readOnly);
}

// The day of the week, Monday 1 to Sunday 7.
int DOWIT(const rt::Date& d);
// The long Italian text of a date: "lunedì 4 marzo 2024".
std::string DATAEXT(const rt::Date& d);
// The clock time "hh:mm:ss".
std::string ClockText();

}  // namespace till

#endif  // ZUBO_TILL_TILL_DB_H_
