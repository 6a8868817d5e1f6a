// ACLOCK: removes an operator's lock notes (table LOCK of a year folder),
// at logout and when the working year changes, so that notes left by a
// workstation that stopped without unlocking name nobody afterwards.
#pragma once

#include <string>
#include <string_view>

namespace shell {

// When `yearFolder` holds "lock.cdx", deletes every LOCK row of `op`. A row
// that cannot be deleted writes "Archivio Lock, Impossibile rimuovere " +
// op + " : " + the row's file + " >" + `operation` to the events log of
// `logFolder`. Returns the number of rows left undeleted.
int ACLOCK(std::string_view op, std::string_view operation, const std::string& yearFolder,
           const std::string& logFolder);

}  // namespace shell
