// EXPOCLI: the customer export "expocli.csv" written after each save of a
// customer in the detail form, for installations that switch it on ([Directories]
// ExpCli "1" of the local "zubo.ini"; off when missing).
//
// Contract:
// - Only forms opened from the customers' list export.
// - With a release stamp ([Directories] Lic) below 200621 every subject of
//   the form's view is exported, walked with a cursor of its own: the
//   form's table never moves. Otherwise only the saved subject.
// - The file is read by another program that knows no quotes: a "," inside
//   a value becomes a blank, so no value shifts the columns.
#ifndef ZUBO_REGISTRY_EXPOCLI_H_
#define ZUBO_REGISTRY_EXPOCLI_H_

#include <string>
#include <vector>

#include "registry/anagrafi.h"

namespace registry {

inline constexpr const char* kExpocliFile = "expocli.csv";

// The header row and the row of the table's current subject.
std::vector<std::string> ExpocliHeader();
std::vector<std::string> ExpocliRow(const ANAGRAFI& table);

// The rows EXPOCLI writes for the form's table (header first).
std::vector<std::vector<std::string>> ExpocliRows(ANAGRAFI& table, bool wholeView);

// Whether the installation exports its customers, and whether the release
// stamp asks for the whole view.
bool ExpocliEnabled();
bool ExpocliWholeView();

// Writes the file when the export is on and `customerList`; shows the
// export's own messages.
void EXPOCLI(ANAGRAFI& table, bool customerList);

}  // namespace registry

#endif  // ZUBO_REGISTRY_EXPOCLI_H_
