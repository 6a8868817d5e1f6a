/*
 * Keeps, for each year, a text list of the return files already registered, and a lock file that
 * serialises work on them. ReadReturnFileList checks the list from its first line to the closing
 * "end=" and yields either the full entries or a fault with a line and a reason.
 * ReturnFileListsOfEveryYear gathers the years' lists for a lookup, and KeepRecordedReturnFile
 * reads the current one and writes it back with one more entry.
 */
#include "riba/return_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "base/folders.h"
#include "data/retry_clock.h"
#include "data/table_folders.h"
#include "pdf/output_file.h"
#include "platform/db/file_lock.h"

namespace riba {
namespace {

// Written by KeepRecordedReturnFile and compared exactly by ReadReturnFileList, so changing it
// makes existing lists read as damaged.
constexpr std::string_view kListFirstLine = "zubo+ esiti Ri.Ba. registrati 1";
constexpr std::string_view kEntryKey = "esito";

// "flow;identity;name": the name last, as it may hold the separator.
std::optional<RecordedReturnFile> ParseEntry(const std::string& value) {
  // "2400003;AB-;esito;1.txt" gives flow 2400003, identity AB- and name esito;1.txt. With no first
  // separator, second is npos too, so one test covers both.
  const size_t first = value.find(';');
  const size_t second = first == std::string::npos ? first : value.find(';', first + 1);
  if (second == std::string::npos) return std::nullopt;
  return RecordedReturnFile{value.substr(0, first), value.substr(first + 1, second - first - 1),
                            value.substr(second + 1)};
}

ReturnFileList Fault(ReturnFileList list, int line, std::string why) {
  list.files.clear();
  list.badLine = line;
  list.why = std::move(why);
  return list;
}

}  // namespace

ReturnFileList ReadReturnFileList(const std::string& yearFolder) {
  ReturnFileList list;
  list.folder = yearFolder;
  list.path = yearFolder + std::string(kRecordedReturnFilesName);
  std::error_code error;
  if (!std::filesystem::exists(list.path, error)) {
    // A list that does not exist is valid and empty, as nothing was registered yet; an error while
    // looking is a fault, not an empty list.
    return error ? Fault(std::move(list), 0, error.message()) : list;
  }
  std::ifstream in(list.path, std::ios::binary);
  if (!in) return Fault(std::move(list), 0, std::strerror(errno));
  std::string line;
  if (!std::getline(in, line) || line != kListFirstLine) {
    return Fault(std::move(list), 1, "la prima riga non è \"" + std::string(kListFirstLine) + "\"");
  }
  for (int number = 2; std::getline(in, line); ++number) {
    const size_t eq = line.find('=');
    const std::string key = line.substr(0, eq);
    if (key == "end") return list;
    // Lines with other keys are passed over without a fault.
    if (key != kEntryKey) continue;
    std::optional<RecordedReturnFile> file = ParseEntry(eq == std::string::npos ? "" : line.substr(eq + 1));
    if (!file) return Fault(std::move(list), number, "non è nella forma esito=<flusso>;<impronta>;<nome del file>");
    list.files.push_back(std::move(*file));
  }
  return Fault(std::move(list), static_cast<int>(list.files.size()) + 2,
               "l'elenco è interrotto: manca la riga finale \"end=\"");
}

std::vector<ReturnFileList> ReturnFileListsOfEveryYear(const std::string& workingYear) {
  const data::TableFolders& folders = data::CurrentTableFolders();
  std::vector<ReturnFileList> lists{ReadReturnFileList(folders.year)};
  lists.back().year = workingYear;
  // Later years ascending, then earlier ones descending: nearest first.
  const std::vector<std::string> years = shell::ScanYearFolders(folders.data);
  std::vector<std::string> others;
  // Years compare as text, which orders four-digit names correctly. From 2024, with 2022, 2023,
  // 2025 and 2026 present, the order is 2025, 2026, 2023, 2022.
  std::copy_if(years.begin(), years.end(), std::back_inserter(others),
               [&](const std::string& y) { return y > workingYear; });
  std::copy_if(years.rbegin(), years.rend(), std::back_inserter(others),
               [&](const std::string& y) { return y < workingYear; });
  // Stops after the first list with a fault, so a fault can be only in the last element and a
  // caller need check just that one.
  for (auto year = others.begin(); year != others.end() && lists.back().Read(); ++year) {
    lists.push_back(ReadReturnFileList(shell::YearFolderOf(folders.data, *year)));
    lists.back().year = *year;
  }
  return lists;
}

std::string ReturnFileListFault(const ReturnFileList& list) {
  if (list.badLine == 0) {
    return "Impossibile leggere l'elenco dei file di ritorno già registrati\r" + list.path + "\r(" + list.why +
           "): nessun dato è stato modificato.\rControllare che il file si possa leggere, poi scegliere di nuovo il "
           "file di ritorno.";
  }
  return "L'elenco dei file di ritorno già registrati\r" + list.path + "\rè danneggiato alla riga " +
         std::to_string(list.badLine) + ": " + list.why +
         ".\rNessun dato è stato modificato. Ripristinare l'elenco dalla copia di sicurezza della cartella dell'anno, "
         "o correggerlo: la prima riga è \"" + std::string(kListFirstLine) +
         "\", poi una riga esito=<flusso di esito>;<impronta>;<nome del file> per ogni file registrato, l'ultima "
         "riga è \"end=\".";
}

bool KeepRecordedReturnFile(const RecordedReturnFile& file) {
  const ReturnFileList list = ReadReturnFileList(data::CurrentTableFolders().year);
  // Writing over a damaged list would lose its entries, since a fault comes back with none.
  if (!list.Read()) return false;
  pdf::NoteEntries entries;
  for (const RecordedReturnFile& f : list.files) {
    // The identity decides, not the name: the same content under another name is already kept, and
    // that is success.
    if (f.identity == file.identity) return true;
    entries.emplace_back(kEntryKey, f.flow + ";" + f.identity + ";" + f.name);
  }
  entries.emplace_back(kEntryKey, file.flow + ";" + file.identity + ";" + file.name);
  return pdf::WriteWorkNote(list.path, kListFirstLine, entries);
}

ReturnFilesHold::ReturnFilesHold(const std::string& dataFolder, int seconds) {
  // Without a data folder there is nothing to lock, and the hold counts as obtained.
  held_ = dataFolder.empty();
  if (held_) return;
  fd_ = ::open(shell::InFolder(dataFolder, kReturnFilesHoldName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  // If the file cannot be opened, held_ stays false. Otherwise the lock is retried for the given
  // seconds; the lock file itself stays on disk afterwards.
  if (fd_ >= 0) held_ = data::RetryFor(seconds, [this] { return db::TryRecordLock(fd_, 0).ok(); });
}

ReturnFilesHold::~ReturnFilesHold() {
  if (fd_ >= 0) ::close(fd_);  // closing the description drops its lock
}

}  // namespace riba
