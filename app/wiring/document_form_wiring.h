// The document form's place in the program: the lists open it, and it opens
// the dialogs of the subsystems that build on it.
#pragma once

namespace wiring {

void InstallDocumentForm();

}  // namespace wiring
