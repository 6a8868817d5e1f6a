#include "years/years_install.h"

#include "base/globals.h"
#include "shell/startup.h"
#include "shell/window/table_services.h"
#include "years/impoldzubo.h"
#include "years/new_year.h"
#include "years/unatant.h"

namespace years {

void InstallYears() {
  data::SetNewYearFill([](const std::string& year, const std::function<void(const std::string&)>& say) {
    // A filling that could not recompute the old year's stock copied
    // nothing: it is run again when the year is next chosen.
    return FillNewYear(year, say).stockRecomputed;
  });
  shell::RegisterStartupStep("UNATANT", [] {
    UNATANT([] {
      const shell::Globals& g = shell::Glob();
      IMPOLDZUBO(g.dataFolder, g.yearFolder);
    });
    return shell::Startup::Outcome::kGoOn;
  });
}

}  // namespace years
