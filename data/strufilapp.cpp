#include "data/strufilapp.h"

#include <algorithm>
#include <string>

#include "data/strufilapp_groups.h"

namespace data {
namespace {

// Table and field names are plain ASCII, so an ASCII fold is enough.
bool SameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    const auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    return fold(x) == fold(y);
  });
}

}  // namespace

std::span<const TableDef> STRUFILAPP(int group) {
  switch (group) {
    case 1:
      return strufilapp_group1::Tables();
    case 2:
      return strufilapp_group2::Tables();
    case 3:
      return strufilapp_group3::Tables();
    default:
      return {};
  }
}

std::vector<const TableDef*> AllTables() {
  std::vector<const TableDef*> all;
  for (int group = 1; group <= 3; ++group) {
    for (const TableDef& t : STRUFILAPP(group)) all.push_back(&t);
  }
  return all;
}

const TableDef* FindTable(std::string_view name) {
  constexpr std::string_view kExt = ".tdz";
  if (name.size() > kExt.size() && SameName(name.substr(name.size() - kExt.size()), kExt)) {
    name.remove_suffix(kExt.size());
  }
  for (const TableDef* t : AllTables()) {
    if (SameName(t->symbol, name) || SameName(t->file, name)) return t;
  }
  return nullptr;
}

std::vector<db::FieldSpec> FieldSpecs(const TableDef& table) {
  std::vector<db::FieldSpec> specs;
  specs.reserve(table.fields.size());
  for (const FieldDef& f : table.fields) {
    specs.push_back(db::FieldSpec{std::string(f.name), f.type, f.len, f.dec});
  }
  return specs;
}

int FieldIndex(const TableDef& table, std::string_view name) {
  for (size_t i = 0; i < table.fields.size(); ++i) {
    if (SameName(table.fields[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

int RecordLength(const TableDef& table) {
  int length = 1;  // the deletion flag
  for (const FieldDef& f : table.fields) length += f.len;
  return length;
}

bool HasMemo(const TableDef& table) {
  return std::ranges::any_of(table.fields, [](const FieldDef& f) { return f.type == 'M'; });
}

const TagDef* FirstTag(const TableDef& table) {
  return table.tags.empty() ? nullptr : &table.tags.front();
}

}  // namespace data
