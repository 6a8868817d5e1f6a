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
#include "data/year_making.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace data {
namespace selanno_internal {

constexpr const char* kNoFolder =
    "ATTENZIONE, non esistono gli archivi dell' anno corrente, selezionarne un altro.";
// This workstation never chose a year: there is no current year whose
// archives could be missing.
constexpr const char* kNoYearYet = "Selezionare l'anno di esercizio su cui lavorare.";

std::string MadeElsewhereMessage(const std::string& year) {
  return "L'anno " + year + " è già stato creato da un'altra postazione: selezionarlo dall'elenco.";
}

std::string BeingMadeMessage(const std::string& year) {
  return "L'anno " + year + " è in fase di creazione da un'altra postazione: riprovare più tardi.";
}

// A Ri.Ba. flow being made elsewhere outlasted the making's wait.
std::string FlowRunningMessage(const std::string& year) {
  return "Un'altra postazione sta memorizzando un flusso Ri.Ba.: l'anno " + year +
         " non è stato creato, riprovare al termine.";
}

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
  // Another workstation may have made a year since this run started.
  shell::RefreshYearList();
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
  newYearEnabled_ = !YearMade(shell::Glob().dataFolder, current) && working == previous && (!Listed(previous) || hooks_.fillFromPrevious);
}

std::vector<std::string> SELANNO::Years() const {
  std::vector<std::string> years = shell::Glob().yearList;
  std::sort(years.begin(), years.end());
  return years;
}

bool SELANNO::CreateYear() {
  using namespace selanno_internal;
  const std::string year = std::to_string(calendarYear_);
  const shell::Globals& g = shell::Glob();
  // A making stopped since the dialog opened left its flag: no one's now.
  ReleaseFlagOfStoppedYearMaking();
  if (!shell::TOTLO("3")) {
    // Another workstation holds the data (making this year, maybe): the
    // box has said who; nothing is changed here.
    refused_ = true;
    return false;
  }
  // The exclusive flag can be cleared by hand: the year's own lock is what
  // keeps two workstations from making one year.
  making_ = std::make_shared<YearMakingLock>(g.dataFolder);
  const YearMakingLock& lock = *making_;
  shell::RefreshYearList();
  if (lock.SharedElsewhere()) {
    making_.reset();
    shell::TOTLO("0");
    refused_ = true;
    shell::WARNING(FlowRunningMessage(year));
    return false;
  }
  if ((lock.Opened() && !lock.Held()) || YearMade(g.dataFolder, year)) {
    shell::TOTLO("0");
    refused_ = true;
    newYearEnabled_ = false;
    shell::ERROR(MadeElsewhereMessage(year));
    return false;
  }
  caption_ = "Creazione anno in corso, ATTENDERE !";
  YearSteps steps(shell::YearFolderOf(g.dataFolder, year));
  if (!lock.Held() || shell::MakeYearFolder(g.dataFolder, year) == shell::YearFolderResult::Failed || !steps.Begin() ||
      !hooks_.makeYear || hooks_.makeYear(year)) {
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
  if (Listed(previous) && hooks_.fillFromPrevious) {
    filledFromPrevious_ = true;
    if (!hooks_.fillFromPrevious(year, StepLine())) {
      // Nothing was carried: the year stays to be completed when next
      // chosen, and nobody works in it before.
      UseYear(previous);
      shell::TOTLO("0");
      refused_ = true;
      newYearEnabled_ = false;
      selected_ = previous;
      return false;
    }
  }
  steps.End();
  shell::TOTLO("0");
  return true;
}

std::function<void(const std::string&)> SELANNO::StepLine() {
  return [this](const std::string& line) {
    message_ = line;
    if (hooks_.showStep) hooks_.showStep(line);
  };
}

bool SELANNO::CompleteYear(const std::string& year) {
  using namespace selanno_internal;
  caption_ = "Creazione anno in corso, ATTENDERE !";
  const std::string working = shell::Glob().workingYear;
  if (CompleteYearMaking(hooks_, year, StepLine())) return true;
  // The making may have opened the year before it stopped: the workstation
  // stays in the year it was in.
  if (!working.empty() && shell::Glob().workingYear != working && Listed(working)) UseYear(working);
  return false;
}

bool YearMakingPending(const std::string& year) {
  return YearSteps(shell::YearFolderOf(shell::Glob().dataFolder, year)).Pending();
}

bool ReleaseFlagOfStoppedYearMaking() {
  const std::string& dataFolder = shell::Glob().dataFolder;
  if (dataFolder.empty()) return false;
  for (const std::string& year : shell::ScanYearFolders(dataFolder)) {
    if (YearMakingPending(year)) return shell::ClearTotloOfGoneHolder();
  }
  return false;
}

bool CompleteYearMaking(const YearHooks& hooks, const std::string& year,
                        const std::function<void(const std::string&)>& say) {
  using namespace selanno_internal;
  const shell::Globals& g = shell::Glob();
  if (!hooks.fillFromPrevious || !YearMakingPending(year)) return true;
  // A making cut short (its program killed) left its flag behind: it is no
  // one's now. A holder at work keeps it.
  shell::ClearTotloOfGoneHolder();
  if (!shell::TOTLO("3")) return false;
  YearMakingLock lock(g.dataFolder);
  if (!lock.Held()) {
    shell::TOTLO("0");
    shell::WARNING(lock.SharedElsewhere() ? FlowRunningMessage(year) : BeingMadeMessage(year));
    return false;
  }
  // Read again under the lock: another workstation may have completed it.
  YearSteps steps(shell::YearFolderOf(g.dataFolder, year));
  if (steps.Pending()) {
    // The year's tables, where the making stopped before them; the year
    // becomes the working year, as the filling wants it.
    if (!hooks.makeYear || hooks.makeYear(year)) {
      shell::TOTLO("0");
      return false;
    }
    shell::RefreshYearList();
    if (Listed(std::to_string(static_cast<int>(rt::Val(year)) - 1)) && !hooks.fillFromPrevious(year, say)) {
      shell::TOTLO("0");
      return false;
    }
    steps.End();
  }
  shell::TOTLO("0");
  return true;
}

SELANNO::Outcome SELANNO::CONFERMA(const std::string& chosenIn, bool createNew) {
  using namespace selanno_internal;
  // A making's lock goes when the choice ends, its indexes rebuilt.
  struct DropMaking {
    std::shared_ptr<YearMakingLock>& lock;
    ~DropMaking() { lock.reset(); }
  } dropMaking{making_};
  bool created = false;
  std::string chosen = rt::AllTrim(chosenIn);
  if (createNew && newYearEnabled_) {
    created = CreateYear();
    if (created) chosen = selected_;
    if (stop_) return Outcome::kClosed;
    // The year stands made by another workstation: it is chosen from the
    // list, which now shows it.
    if (refused_) return Outcome::kStayOpen;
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
  // A year whose making was cut short is completed before anyone works in it.
  if (!created && hooks_.fillFromPrevious && YearMakingPending(chosen) && !CompleteYear(chosen)) {
    return Outcome::kStayOpen;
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
