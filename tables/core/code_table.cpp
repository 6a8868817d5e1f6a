#include "tables/core/code_table.h"

#include <variant>

#include "data/strufilapp.h"
#include "platform/rt/text.h"

namespace tables {

CodeTable::CodeTable(std::string_view symbol, std::string_view file, bool shared, bool readOnly)
    : data::DataTable(*data::FindTable(symbol), file, shared, readOnly) {}

std::string CodeTable::Text(std::string_view field) const {
  const db::Value v = FieldGet(field);
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return Blank(field);
}

double CodeTable::Num(std::string_view field) const {
  const db::Value v = FieldGet(field);
  if (const auto* d = std::get_if<double>(&v)) return *d;
  return 0;
}

bool CodeTable::Flag(std::string_view field) const {
  const db::Value v = FieldGet(field);
  if (const auto* b = std::get_if<bool>(&v)) return *b;
  return false;
}

std::string CodeTable::Blank(std::string_view field) const {
  const int pos = FieldPos(field);
  if (pos <= 0) return {};
  return rt::Space(Fields()[static_cast<size_t>(pos - 1)].len);
}

bool CodeTable::PutText(std::string_view field, std::string_view text) {
  return FieldPut(field, db::Value(std::string(text)));
}

bool CodeTable::PutNum(std::string_view field, double value) { return FieldPut(field, db::Value(value)); }

bool CodeTable::PutFlag(std::string_view field, bool value) { return FieldPut(field, db::Value(value)); }

}  // namespace tables
