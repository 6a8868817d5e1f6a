#include "data/field_values.h"

#include <variant>

namespace data {

std::string TextOf(const db::DbServer& table, std::string_view field) {
  const db::Value v = table.FieldGet(field);
  const std::string* s = std::get_if<std::string>(&v);
  return s != nullptr ? *s : std::string();
}

double NumberOf(const db::DbServer& table, std::string_view field) {
  const db::Value v = table.FieldGet(field);
  const double* n = std::get_if<double>(&v);
  return n != nullptr ? *n : 0.0;
}

}  // namespace data
