// The update program's top level (APP:START): reads the hand-over of its
// command line and either runs the update window or ends.
//
// Contract:
// - Not exactly eight fields: one line in the update log of the update
//   program's own folder and an error box, then the program ends.
// - A folder passed on the command line that holds no file: one line in the
//   update log and an error box naming the folder, then the program ends.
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

// Runs the updater with its command-line arguments (program name excluded);
// returns the process exit code.
int Run(int argc, char** argv);

}  // namespace updater
