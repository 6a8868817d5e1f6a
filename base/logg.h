// LOGG: appends one line to a log file of a folder.
//
// The line is "[dd/mm/yy-hh:mm:ss] " + the logged-in operator + " - " + text,
// in Windows-1252 with CR LF, appended under an exclusive lock so that the
// workstations sharing a data folder never mix their lines. The file is
// folder + "qmlo" + type letter, and for the events log (type "e") the
// workstation's network name follows the letter. Line breaks in the text
// become blanks (one call, one line). Callers never pass a secret.
#pragma once

#include <string>
#include <string_view>

namespace shell {

// The log file a type letter writes to in a folder; "" when `type` is not
// one ASCII letter.
std::string LogFilePath(std::string_view type, const std::string& folder);

// Appends the line; false when the type is not one letter or the file could
// not be written (the caller shows nothing: logging never interrupts work).
bool LOGG(std::string_view type, std::string_view text, const std::string& folder);

}  // namespace shell
