/*
 * Clears the ordinary files from the export folder and the "*.tmp" files from the program folder.
 * Refusal first compares the resolved export path with each guarded folder, and a non-empty answer
 * skips the export step alone. The program folder is swept in either case, and both sweeps add to
 * the same counters in the report. CurrentDelexpFolders gathers the paths from the global
 * settings, so DELEXP itself works only on what it is handed.
 */
#include "years/delexp.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/folders.h"
#include "base/globals.h"
#include "platform/rt/text.h"

namespace years {
namespace {

namespace fs = std::filesystem;

fs::path Resolved(const std::string& folder) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(fs::path(folder), ec), ec);
  // A trailing separator leaves an empty last component, which Within would compare as a name and
  // so miss a match.
  if (!p.has_filename()) p = p.parent_path();  // no trailing separator
  return p;
}

// True when `inner` is `outer` or lies inside it.
bool Within(const fs::path& inner, const fs::path& outer) {
  // Whole components are compared, not characters: /a/data2 is not inside /a/data. An empty outer
  // path, as a failed resolution gives, contains everything and so leads to a refusal.
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

bool Overlaps(const fs::path& a, const std::string& folder) {
  // An unset folder guards nothing; it must not reach Within as an empty path.
  if (rt::AllTrim(folder).empty()) return false;
  const fs::path b = Resolved(folder);
  return Within(a, b) || Within(b, a);
}

// Erases the ordinary, not hidden files of `folder` that `take` admits.
template <typename Take>
void EraseFiles(const fs::path& folder, Take take, DelexpReport& report) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    // is_regular_file follows links, so links are ruled out separately.
    if (!it->is_regular_file(kind) || it->is_symlink(kind)) continue;
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.' || !take(name)) continue;
    std::error_code gone;
    if (fs::remove(it->path(), gone)) {
      ++report.erased;
    } else {
      ++report.failed;
    }
  }
}

std::string Refusal(const DelexpFolders& folders) {
  if (rt::AllTrim(folders.exportFolder).empty()) {
    return "Cartella di esportazione dati non impostata: nessun file cancellato.";
  }
  std::error_code ec;
  if (!fs::is_directory(folders.exportFolder, ec)) {
    return "La cartella di esportazione dati " + folders.exportFolder + " non esiste: nessun file cancellato.";
  }
  const fs::path target = Resolved(folders.exportFolder);
  std::vector<std::string> guarded{folders.programFolder, folders.installFolder, folders.dataFolder};
  guarded.insert(guarded.end(), folders.yearFolders.begin(), folders.yearFolders.end());
  for (const std::string& folder : guarded) {
    if (Overlaps(target, folder)) {
      return "La cartella di esportazione dati " + folders.exportFolder +
             " coincide con la cartella del programma, della sua installazione, dei dati o di un anno, o le contiene o vi "
             "è contenuta:\r"
             "nessun file cancellato. Correggere la cartella nelle preferenze.";
    }
  }
  // Empty means the export folder may be emptied.
  return {};
}

}  // namespace

DelexpReport DELEXP(const DelexpFolders& folders) {
  DelexpReport report;
  report.refusal = Refusal(folders);
  if (report.refusal.empty()) {
    EraseFiles(Resolved(folders.exportFolder), [](const std::string&) { return true; }, report);
  }
  if (!rt::AllTrim(folders.programFolder).empty()) {
    EraseFiles(Resolved(folders.programFolder), [](const std::string& name) {
      // The length test comes first because size() - 4 would wrap round on a shorter name.
      return name.size() > 4 && rt::Lower(name.substr(name.size() - 4)) == ".tmp";
    }, report);
  }
  return report;
}

DelexpFolders CurrentDelexpFolders() {
  const shell::Globals& g = shell::Glob();
  DelexpFolders folders;
  folders.exportFolder = shell::ExportFolderFrom(g.settings.expDat);
  folders.programFolder = g.programFolder;
  folders.installFolder = g.installFolder;
  folders.dataFolder = g.dataFolder;
  for (const std::string& year : shell::ScanYearFolders(g.dataFolder)) {
    folders.yearFolders.push_back(shell::YearFolderOf(g.dataFolder, year));
  }
  return folders;
}

}  // namespace years
