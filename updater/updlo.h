// The update program's top level: reads its command line and runs.
#pragma once

#include <string>
#include <vector>

namespace updater {

// Runs the updater with its command-line arguments (program name excluded);
// returns the process exit code.
int Run(const std::vector<std::string>& args);

}  // namespace updater
