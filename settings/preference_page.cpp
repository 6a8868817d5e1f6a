/*
 * Gives the pages a one-step refusal for CHECK to return, and the company-wide rights test.
 */
#include "settings/preference_page.h"

#include "base/globals.h"
#include "base/msgbox.h"

namespace settings {

QWidget* PreferencePage::Refuse(QWidget* field, std::string_view message) {
  shell::ERROR(message);
  return field;
}

bool PreferencePage::Administrator() { return shell::Glob().rightsLetter == "Z"; }

}  // namespace settings
