#include "settings/preference_page.h"

#include "shell/core/globals.h"
#include "shell/core/msgbox.h"

namespace settings {

QWidget* PreferencePage::Refuse(QWidget* field, std::string_view message) {
  shell::ERROR(message);
  return field;
}

bool PreferencePage::Administrator() { return shell::Glob().rightsLetter == "Z"; }

}  // namespace settings
