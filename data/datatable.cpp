#include "data/datatable.h"

#include <filesystem>
#include <system_error>
#include <variant>

#include "data/okdb.h"
#include "data/stale_index.h"
#include "data/table_folders.h"
#include "platform/db/path_resolve.h"
#include "platform/rt/text.h"

namespace data {
namespace datatable_internal {

struct Location {
  std::string folder;
  std::string fileName;
};

Location Locate(const TableDef& table, std::string_view file) {
  const std::string ownName = std::string(table.file) + ".tdz";
  if (file.empty()) return {DefaultFolder(table), ownName};
  const std::string path = db::FromWindowsPath(file);
  std::error_code ec;
  if (path.ends_with('/') || std::filesystem::is_directory(path, ec)) {
    return {db::WithTrailingSlash(path), ownName};
  }
  const size_t slash = path.rfind('/');
  Location where;
  where.folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  where.fileName = slash == std::string::npos ? path : path.substr(slash + 1);
  if (where.fileName.find('.') == std::string::npos) where.fileName += ".tdz";
  return where;
}

}  // namespace datatable_internal

DataTable::DataTable(const TableDef& table, std::string_view file, bool shared, bool readOnly)
    : table_(table) {
  datatable_internal::Location where = datatable_internal::Locate(table, file);
  folder_ = std::move(where.folder);
  fileName_ = std::move(where.fileName);
  Open(folder_ + fileName_, shared, readOnly);
  // An index a writer left half updated is rebuilt before anyone uses it.
  if (IndexStale()) RebuildStaleIndex(*this, fileName_);
  SetConcurrency(table.locking == Locking::kNone ? Concurrency::kNone : Concurrency::kAuto);
  PostInit();
}

void DataTable::PostInit() {
  if (!table_.openCheck) return;
  const TagDef* first = FirstTag(table_);
  openCheckPassed_ = first == nullptr ? OKDB(*this, fileName_) : OKINDX(*this, fileName_, first->name);
}

std::unique_ptr<DataTable> OpenTable(std::string_view symbol, std::string_view file, bool shared,
                                     bool readOnly) {
  const TableDef* table = FindTable(symbol);
  if (table == nullptr) return nullptr;
  return std::make_unique<DataTable>(*table, file, shared, readOnly);
}

std::string DataTable::Text(std::string_view field) const {
  const db::Value v = FieldGet(field);
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return Blank(field);
}

double DataTable::Num(std::string_view field) const {
  const db::Value v = FieldGet(field);
  if (const auto* d = std::get_if<double>(&v)) return *d;
  return 0;
}

bool DataTable::Flag(std::string_view field) const {
  const db::Value v = FieldGet(field);
  if (const auto* b = std::get_if<bool>(&v)) return *b;
  return false;
}

std::string DataTable::Blank(std::string_view field) const {
  const int pos = FieldPos(field);
  if (pos <= 0) return {};
  return rt::Space(Fields()[static_cast<size_t>(pos - 1)].len);
}

bool DataTable::PutText(std::string_view field, std::string_view text) {
  return FieldPut(field, db::Value(std::string(text)));
}

bool DataTable::PutNum(std::string_view field, double value) { return FieldPut(field, db::Value(value)); }

bool DataTable::PutFlag(std::string_view field, bool value) { return FieldPut(field, db::Value(value)); }

}  // namespace data
