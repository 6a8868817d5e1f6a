// The update program's top level (APP:START): reads the hand-over of its
// command line and either runs the update window or ends.
//
// Contract:
// - Not exactly eight fields: one line in the update log of the update
//   program's own folder and an error box, then the program ends.
// - A folder passed on the command line that holds no file: one line in the
//   update log and an error box naming the folder, then the program ends.
// - The install folder is the one zubo+ named (online::kInstallFolderOption,
//   an argument of its own), else the update program's own folder. A copy
//   of the update program delivered into the program folder thus still
//   installs where zubo+ runs; a folder without the main program is refused
//   with a log line and an error box, and nothing is installed.
// - Otherwise the update window runs until its "OK".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "updater/handover.h"

namespace updater {

// The title of the box of a refused hand-over.
inline constexpr const char* kRefusedTitle = "Error";

// The check of the hand-over, without widgets: the hand-over to run with,
// or nothing (the log line, when one is due, has been written).
std::optional<Handover> APPSTART(const std::vector<std::string>& args, const std::string& ownFolder);

// The program-wide folders of a run of `h`: the update account is read from
// the data folder as passed, also when mode "0" works in the program folder.
void SetRunFolders(const Handover& h);

// Runs the updater with its command-line arguments (program name excluded);
// returns the process exit code.
int Run(int argc, char** argv);

}  // namespace updater
