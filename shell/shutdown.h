// The end of a run of a logged-in operator, after the windows have closed
// (so their tables and locks are released first): the logout goes to the
// events log, the exclusive-operation flag is released when this run holds
// it, the workstation's session row goes (unless it was already removed,
// the lost-session path), the operator's lock notes of the year go, and the
// temporary ".pdf" and ".xml" files of the program folder are deleted.
#pragma once

#include <string>

namespace shell {

void ShutdownSteps(bool sessionLost);

// Deletes the ".pdf" and ".xml" files (extension in any case) directly in
// `folder`; returns how many were deleted.
int DeleteTemporaryFiles(const std::string& folder);

}  // namespace shell
