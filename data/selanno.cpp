#include "data/selanno.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/folders.h"
#include "base/globals.h"
#include "base/logg.h"
#include "base/msgbox.h"
#include "base/rwvalini.h"
#include "base/totlo.h"
#include "data/creaindici.h"
#include "data/table_folders.h"
#include "data/updatedb.h"
#include "platform/rt/text.h"

namespace data {
namespace selanno_internal {

constexpr const char* kNoFolder =
    "ATTENZIONE, non esistono gli archivi dell' anno corrente, selezionarne un altro.";
// This workstation never chose a year: there is no current year whose
// archives could be missing.
constexpr const char* kNoYearYet = "Selezionare l'anno di esercizio su cui lavorare.";

const char* MissingYearMessage() { return shell::Glob().workingYear.empty() ? kNoYearYet : kNoFolder; }

bool Listed(const std::string& year) {
  const std::vector<std::string>& list = shell::Glob().yearList;
  return std::find(list.begin(), list.end(), year) != list.end();
}

// Makes `year` the working year of this workstation.
void UseYear(const std::string& year) {
  shell::Globals& g = shell::Glob();
  g.workingYear = year;
  g.settings.anno = year;
  g.yearFolder = shell::YearFolderOf(g.dataFolder, year);
  SetTableFolders({g.dataFolder, g.programFolder, g.yearFolder});
  shell::RWVALINI(true, false, {{"Directories", "Anno", year}});
}

}  // namespace selanno_internal

SELANNO::SELANNO(YearHooks hooks, bool missingYear, int calendarYear)
    : hooks_(std::move(hooks)), missingYear_(missingYear), calendarYear_(calendarYear) {
  using namespace selanno_internal;
  if (hooks_.closeChildren) hooks_.closeChildren();
  const std::string working = shell::Glob().workingYear;
  caption_ = "Anno di esercizio " + working;
  selected_ = working;
  if (missingYear_) {
    selected_.clear();
    message_ = MissingYearMessage();
    abandonEnabled_ = false;
  }
  const std::string current = std::to_string(calendarYear_);
  const std::string previous = std::to_string(calendarYear_ - 1);
  newYearEnabled_ = !Listed(current) && working == previous && (!Listed(previous) || hooks_.fillFromPrevious);
}

std::vector<std::string> SELANNO::Years() const {
  std::vector<std::string> years = shell::Glob().yearList;
  std::sort(years.begin(), years.end());
  return years;
}

bool SELANNO::CreateYear() {
  const std::string year = std::to_string(calendarYear_);
  if (!shell::TOTLO("3")) return false;
  caption_ = "Creazione anno in corso, ATTENDERE !";
  if (!hooks_.makeYear || hooks_.makeYear(year)) {
    const shell::Globals& g = shell::Glob();
    shell::LOGG("e", "Nuovo anno: impossibile creare la cartella " + g.dataFolder + year, g.dataFolder);
    // From the menu the program goes on, so the box must not say it closes.
    shell::ERROR(missingYear_ ? "Impossibile creare un nuovo anno di esercizio !\rIl programma verrà chiuso.\r\r"
                                "Se il problema si ripete, contattare il servizio di assistenza."
                              : "Impossibile creare un nuovo anno di esercizio !\r\r"
                                "Se il problema si ripete, contattare il servizio di assistenza.");
    shell::TOTLO("0");
    stop_ = true;
    return false;
  }
  selected_ = year;
  const std::string previous = std::to_string(calendarYear_ - 1);
  if (selanno_internal::Listed(previous) && hooks_.fillFromPrevious) {
    filledFromPrevious_ = true;
    hooks_.fillFromPrevious(year, [this](const std::string& line) {
      message_ = line;
      if (hooks_.showStep) hooks_.showStep(line);
    });
  }
  shell::TOTLO("0");
  return true;
}

SELANNO::Outcome SELANNO::CONFERMA(const std::string& chosenIn, bool createNew) {
  using namespace selanno_internal;
  bool created = false;
  std::string chosen = rt::AllTrim(chosenIn);
  if (createNew && newYearEnabled_) {
    created = CreateYear();
    if (created) chosen = selected_;
    if (stop_) return Outcome::kClosed;
  }
  if (chosen.empty() || !Listed(chosen)) {
    if (!missingYear_) return Outcome::kClosed;
    message_ = MissingYearMessage();
    return Outcome::kStayOpen;
  }
  // A plain choice releases the notes of the year left; a year filled from
  // the year before carries that year's lock notes, so the new folder's are
  // released too. A first, empty year has none.
  if (!created || filledFromPrevious_) {
    std::error_code ec;
    const std::string folder = CurrentTableFolders().year;
    if (!folder.empty() && std::filesystem::is_directory(folder, ec) && hooks_.releaseLocks) {
      hooks_.releaseLocks(folder);
    }
  }
  UseYear(chosen);
  selected_ = chosen;
  if (hooks_.setCaption) hooks_.setCaption();
  if (created) {
    message_.clear();
    CREAINDICI();
  } else {
    UPDATEDB(1);
  }
  return Outcome::kClosed;
}

}  // namespace data
