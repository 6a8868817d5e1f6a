#include "settings/preference_page.h"

#include "shell/core/globals.h"

namespace settings {

bool PreferencePage::Administrator() { return shell::Glob().rightsLetter == "Z"; }

}  // namespace settings
