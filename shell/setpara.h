// SETPARA: the eleven account settings of the working year, read from the
// PARAC table of the year folder at start-up and after the accounting
// settings are saved.
#pragma once

#include <string>

#include "base/globals.h"

namespace shell {

// The settings of the PARAC table in `yearFolder`: SVAL of records 1, 2, 3,
// 22, 23, 4, 5, 6, 7, 8, 9, trailing blanks removed; a missing record or a
// table that cannot be opened gives empty settings. False when the table
// could not be opened.
bool ReadAccountSettings(const std::string& yearFolder, AccountSettings* out);

// Fills Glob().accounts from the working year's PARAC.
bool SETPARA();

}  // namespace shell
