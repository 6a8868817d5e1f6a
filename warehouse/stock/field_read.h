// Reading a field by its position, as the warehouse reports read their
// sources: a value of another type reads as empty, 0 or the empty date.
#ifndef ZUBO_WAREHOUSE_STOCK_FIELD_READ_H_
#define ZUBO_WAREHOUSE_STOCK_FIELD_READ_H_

#include <string>

#include "platform/db/dbserver.h"
#include "platform/rt/date.h"

namespace warehouse {

inline std::string TextAt(const db::DbServer& t, int pos) {
  const db::Value v = t.FieldGet(pos);
  const auto* s = std::get_if<std::string>(&v);
  return s != nullptr ? *s : std::string();
}
inline double NumAt(const db::DbServer& t, int pos) {
  const db::Value v = t.FieldGet(pos);
  const auto* d = std::get_if<double>(&v);
  return d != nullptr ? *d : 0;
}
inline rt::Date DateAt(const db::DbServer& t, int pos) {
  const db::Value v = t.FieldGet(pos);
  const auto* d = std::get_if<rt::Date>(&v);
  return d != nullptr ? *d : rt::Date();
}

}  // namespace warehouse

#endif  // ZUBO_WAREHOUSE_STOCK_FIELD_READ_H_
