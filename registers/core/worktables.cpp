/*
 * Prepares the work tables for a new run and gives the paths of their files. Each PrepareWorkTable
 * specialization passes its table's symbol to Prepare, which removes the old index, opens the
 * table exclusively and empties it. The caller owns the open table.
 */
#include "registers/core/worktables.h"

#include <filesystem>

#include "data/table_folders.h"
#include "platform/db/path_resolve.h"

namespace registers {

rt::Date DateField(const db::DbServer& table, std::string_view field) {
  const db::Value v = table.FieldGet(field);
  const rt::Date* d = std::get_if<rt::Date>(&v);
  return d ? *d : rt::Date();
}

namespace {

// Loops because a case-sensitive folder can hold several spellings of one name; each pass removes
// one, and a failed removal ends the loop.
bool RemoveIndexFile(std::string_view symbol) {
  const data::TableDef& def = *data::FindTable(symbol);
  const std::string folder = data::DefaultFolder(def);
  while (const std::optional<std::string> index = db::ResolveCaseInsensitive(folder, std::string(def.file) + ".cdx")) {
    std::error_code ec;
    if (!std::filesystem::remove(*index, ec)) return false;
  }
  return true;
}

template <class T>
std::unique_ptr<T> Prepare(std::string_view symbol) {
  // Must come before the open, so that the table is not opened beside an index of its former rows.
  RemoveIndexFile(symbol);
  auto table = std::make_unique<T>(false, false);
  if (!table->IsOpen() || !table->Zap()) return nullptr;
  return table;
}

}  // namespace

template <>
std::unique_ptr<S_LIBGIO> PrepareWorkTable<S_LIBGIO>() {
  return Prepare<S_LIBGIO>("S_LIBGIO");
}
template <>
std::unique_ptr<S_REGIVA> PrepareWorkTable<S_REGIVA>() {
  return Prepare<S_REGIVA>("S_REGIVA");
}
template <>
std::unique_ptr<S_RIVA> PrepareWorkTable<S_RIVA>() {
  return Prepare<S_RIVA>("S_RIVA");
}
template <>
std::unique_ptr<S_EXTRA> PrepareWorkTable<S_EXTRA>() {
  return Prepare<S_EXTRA>("S_EXTRA");
}
template <>
std::unique_ptr<S_EXTRA2> PrepareWorkTable<S_EXTRA2>() {
  return Prepare<S_EXTRA2>("S_EXTRA2");
}

std::string WorkTablePath(std::string_view symbol) {
  const data::TableDef& def = *data::FindTable(symbol);
  return data::DefaultFolder(def) + std::string(def.file) + ".tdz";
}

// Stops at the first character that is not a digit: "  12/B" gives 12, "-7" gives -7, "A/7" gives
// 0.
long NumberOf(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long n = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) n = n * 10 + (text[i] - '0');
  return negative ? -n : n;
}

}  // namespace registers
