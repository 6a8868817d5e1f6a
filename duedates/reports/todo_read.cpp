/*
 * Fetches a field through FieldGet and unpacks the type each reader expects; a value of another
 * type gives an empty text, 0, false or an empty date, so callers cannot tell a mismatch from an
 * empty field.
 */
#include "duedates/reports/todo_read.h"

namespace duedates::reports {

std::string TextField(const db::DbServer& t, std::string_view field) {
  const db::Value v = t.FieldGet(field);
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

double NumField(const db::DbServer& t, std::string_view field) {
  const db::Value v = t.FieldGet(field);
  if (const auto* d = std::get_if<double>(&v)) return *d;
  return 0;
}

bool FlagField(const db::DbServer& t, std::string_view field) {
  const db::Value v = t.FieldGet(field);
  if (const auto* b = std::get_if<bool>(&v)) return *b;
  return false;
}

rt::Date DateField(const db::DbServer& t, std::string_view field) {
  const db::Value v = t.FieldGet(field);
  if (const auto* d = std::get_if<rt::Date>(&v)) return *d;
  return {};
}

}  // namespace duedates::reports
