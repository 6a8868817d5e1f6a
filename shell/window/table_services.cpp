#include "shell/window/table_services.h"

#include <memory>

#include "base/globals.h"
#include "data/updatedb.h"
#include "platform/rt/date.h"
#include "shell/aclock.h"
#include "shell/dirscan.h"
#include "shell/startup.h"
#include "shell/window/progress_dialog.h"
#include "shell/window/selanno_dialog.h"

namespace data {
namespace {

decltype(YearHooks::fillFromPrevious)& NewYearFill() {
  static decltype(YearHooks::fillFromPrevious) fill;
  return fill;
}

}  // namespace

void SetNewYearFill(decltype(YearHooks::fillFromPrevious) fill) { NewYearFill() = std::move(fill); }

YearHooks ShellYearHooks(std::function<void()> setCaption, std::function<void()> closeChildren) {
  YearHooks hooks;
  hooks.makeYear = [](const std::string& year) { return shell::DIRSCAN(year); };
  hooks.releaseLocks = [](const std::string& yearFolder) {
    const shell::Globals& g = shell::Glob();
    shell::ACLOCK(g.operatorName, "SELANNO", yearFolder, g.dataFolder);
  };
  hooks.setCaption = std::move(setCaption);
  hooks.closeChildren = std::move(closeChildren);
  hooks.fillFromPrevious = NewYearFill();
  return hooks;
}

void InstallTableServices() {
  SetProgressPresenter([](PROGWIN& progress) { return std::shared_ptr<void>(new ProgressDialog(progress)); });
  shell::SetYearUpgrade([] { UPDATEDB(2); });
  shell::RegisterStartupStep("UPDATEDB", [] {
    UPDATEDB(2);
    // A working year whose making its program stopped in the middle is
    // completed before anyone works in it; while it cannot be had, nobody
    // does.
    // A making of another year stopped the same way left only its flag,
    // which would refuse the very choice that completes it.
    ReleaseFlagOfStoppedYearMaking();
    if (!CompleteYearMaking(ShellYearHooks({}), shell::Glob().workingYear)) return shell::Startup::Outcome::kEnd;
    return shell::Startup::Outcome::kGoOn;
  });
  shell::SetYearChooser([] { return RunSelanno(ShellYearHooks({}), true, rt::Date::Today().Year()); });
}

}  // namespace data
