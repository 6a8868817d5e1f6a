#include "riba/todo_fields.h"

namespace riba {

rt::Date DayOf(const db::DbServer& table, std::string_view field) {
  const db::Value v = table.FieldGet(field);
  if (const auto* d = std::get_if<rt::Date>(&v)) return *d;
  return {};
}

std::string TextOf(const db::DbServer& table, std::string_view field) {
  const db::Value v = table.FieldGet(field);
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

double NumOf(const db::DbServer& table, std::string_view field) {
  const db::Value v = table.FieldGet(field);
  if (const auto* d = std::get_if<double>(&v)) return *d;
  return 0;
}

bool FlagOf(const db::DbServer& table, std::string_view field) {
  const db::Value v = table.FieldGet(field);
  if (const auto* b = std::get_if<bool>(&v)) return *b;
  return false;
}

std::unique_ptr<data::DataTable> OpenTodo() { return data::OpenTable("TODO"); }

}  // namespace riba
