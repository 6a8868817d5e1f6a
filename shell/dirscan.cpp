/*
 * Keeps the list of year folders and the working year in the globals. DIRSCAN without a year must
 * come first, since DIRTEST decides from the list it fills and from its note of a year it had to
 * make. Choosing a year goes through DIRSCAN with that year. The two results have opposite senses,
 * true being failure for DIRSCAN and success for DIRTEST, hence the negations in DIRTEST.
 */
#include "shell/dirscan.h"

#include <algorithm>

#include "base/fileini.h"
#include "base/folders.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "data/table_folders.h"
#include "platform/rt/date.h"

namespace shell {

namespace dirscan_detail {

// The static is built at the first call, so a setter works however early it runs. It starts empty,
// and callers test it before calling it.
YearUpgrade& Upgrade() {
  static YearUpgrade upgrade;
  return upgrade;
}

YearChooser& Chooser() {
  static YearChooser chooser;
  return chooser;
}

// The year the last scan made because the data folder had none.
std::string& MadeByScan() {
  static std::string year;
  return year;
}

std::string CurrentYear() { return std::to_string(rt::Date::Today().Year()); }

// The year folder is set before SetTableFolders, which is handed that path.
void UseYear(const std::string& year) {
  Globals& g = Glob();
  g.workingYear = year;
  g.settings.anno = year;
  g.yearFolder = YearFolderOf(g.dataFolder, year);
  data::SetTableFolders({g.dataFolder, g.programFolder, g.yearFolder});
}

}  // namespace dirscan_detail

void SetYearUpgrade(YearUpgrade upgrade) { dirscan_detail::Upgrade() = std::move(upgrade); }
void SetYearChooser(YearChooser chooser) { dirscan_detail::Chooser() = std::move(chooser); }

bool DIRSCAN(const std::optional<std::string>& year) {
  using namespace dirscan_detail;
  Globals& g = Glob();
  if (!year) {
    // Each scan forgets the previous note, so a year that is found later no longer counts as just
    // made.
    MadeByScan().clear();
    g.yearList = ScanYearFolders(g.dataFolder);
    if (!g.yearList.empty()) return false;
    if (MakeYearFolder(g.dataFolder, CurrentYear()) == YearFolderResult::Failed) return true;
    MadeByScan() = CurrentYear();
    g.yearList = ScanYearFolders(g.dataFolder);
    return g.yearList.empty();
  }
  const bool failed = MakeYearFolder(g.dataFolder, *year) == YearFolderResult::Failed;
  g.yearList = ScanYearFolders(g.dataFolder);
  // The fresh list must hold the year too: "18" is not a four-digit folder, so it is refused
  // before the working year changes.
  if (failed || std::find(g.yearList.begin(), g.yearList.end(), *year) == g.yearList.end()) {
    ERROR("Gli archivi dell'anno selezionato sembrano essere stati cancellati !!!\rCONTATTARE IL SERVIZIO DI ASSISTENZA");
    return true;
  }
  // The upgrade takes no arguments, so the year must be in the globals before it runs.
  UseYear(*year);
  if (Upgrade()) Upgrade()();
  FILEINI(g.LocalIni()).WRITESTRING("Directories", "Anno", *year);
  return false;
}

bool DIRTEST() {
  using namespace dirscan_detail;
  const Globals& g = Glob();
  if (!g.workingYear.empty() &&
      std::find(g.yearList.begin(), g.yearList.end(), g.workingYear) != g.yearList.end()) {
    UseYear(g.workingYear);
    return true;
  }
  // The only year, when this workstation never chose one or the scan has
  // just made it for a new data folder, is the year to work on: there is
  // nothing to choose.
  if (g.yearList.size() == 1 && (g.workingYear.empty() || g.yearList.front() == MadeByScan())) {
    return !DIRSCAN(g.yearList.front());
  }
  if (Chooser()) return Chooser()();
  if (g.yearList.size() == 1) return !DIRSCAN(g.yearList.front());
  ERROR("L'anno di lavoro non è tra gli archivi presenti nella cartella dati.\r"
        "La scelta dell'anno non è ancora disponibile.");
  return false;
}

}  // namespace shell
