#include "riba/return_files.h"

#include <filesystem>
#include <system_error>

#include "data/table_folders.h"
#include "pdf/output_file.h"

namespace riba {
namespace {

constexpr std::string_view kListFirstLine = "zubo+ esiti Ri.Ba. registrati 1";
constexpr std::string_view kEntryKey = "esito";

std::string ListPath() { return data::CurrentTableFolders().year + std::string(kRecordedReturnFilesName); }

// "flow;identity;name": the name last, as it may hold the separator.
std::optional<RecordedReturnFile> ParseEntry(const std::string& value) {
  const size_t first = value.find(';');
  const size_t second = first == std::string::npos ? first : value.find(';', first + 1);
  if (second == std::string::npos) return std::nullopt;
  return RecordedReturnFile{value.substr(0, first), value.substr(first + 1, second - first - 1),
                            value.substr(second + 1)};
}

}  // namespace

std::optional<std::vector<RecordedReturnFile>> RecordedReturnFiles() {
  std::vector<RecordedReturnFile> out;
  const std::string path = ListPath();
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    if (error) return std::nullopt;
    return out;
  }
  const std::optional<pdf::NoteEntries> entries = pdf::ReadWorkNote(path, kListFirstLine);
  if (!entries) return std::nullopt;
  for (const auto& [key, value] : *entries) {
    if (key != kEntryKey) continue;
    std::optional<RecordedReturnFile> file = ParseEntry(value);
    if (!file) return std::nullopt;
    out.push_back(std::move(*file));
  }
  return out;
}

bool KeepRecordedReturnFile(const RecordedReturnFile& file) {
  const std::optional<std::vector<RecordedReturnFile>> files = RecordedReturnFiles();
  if (!files) return false;
  pdf::NoteEntries entries;
  for (const RecordedReturnFile& f : *files) {
    if (f.identity == file.identity) return true;
    entries.emplace_back(kEntryKey, f.flow + ";" + f.identity + ";" + f.name);
  }
  entries.emplace_back(kEntryKey, file.flow + ";" + file.identity + ";" + file.name);
  return pdf::WriteWorkNote(ListPath(), kListFirstLine, entries);
}

}  // namespace riba
