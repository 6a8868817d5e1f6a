/*
 * Holds the installed button commands and dialogs in two function-local statics, each built on
 * first use, so installing works even during static initialization.
 */
#include "documents/form/form_commands.h"

#include <map>
#include <string>

namespace documents::form {

namespace {

std::map<std::string, FormCommand, std::less<>>& Commands() {
  static std::map<std::string, FormCommand, std::less<>> commands;
  return commands;
}

}  // namespace

void SetFormCommand(std::string_view button, FormCommand command) {
  if (command) {
    // A second command under the same name replaces the first.
    Commands()[std::string(button)] = std::move(command);
  } else if (auto it = Commands().find(button); it != Commands().end()) {
    Commands().erase(it);
  }
}

// The pointer leads into the map: other buttons' changes leave it valid, removing this button's
// command does not.
const FormCommand* FindFormCommand(std::string_view button) {
  const auto it = Commands().find(button);
  return it == Commands().end() ? nullptr : &it->second;
}

}  // namespace documents::form

#include "documents/form/form_dialogs.h"

namespace documents::form {

namespace {
FormDialogs& Dialogs() {
  static FormDialogs dialogs;
  return dialogs;
}
}  // namespace

// Replaces the whole set: a dialog left empty here is dropped even if installed before.
void SetFormDialogs(FormDialogs dialogs) { Dialogs() = std::move(dialogs); }
const FormDialogs& InstalledFormDialogs() { return Dialogs(); }

}  // namespace documents::form
