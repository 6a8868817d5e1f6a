// CREAMYDB: creates the empty table files of dictionary entries in a folder.
//
// Contract:
// - Creates folder + name + ".tdz" with the entry's fields, and the ".fpt"
//   memo file beside it when a field is a memo; never an index (the rebuild
//   makes those).
// - Never overwrites: a table whose file exists (its name matched without
//   regard to case) is left as it is. In upgrade mode (`isNew` false) that is
//   logged and the user is warned "file esistente", as the old file should
//   have been set aside; in creation mode it is only logged, since another
//   workstation may have created the table a moment before.
// - With no entries, creates every missing table of groups 2 and 3 and logs
//   nothing per table.
// - Returns "" when every creation succeeded, otherwise
//   "Errore nella creazione archivi: - " + the name of the last table that
//   could not be created; the other tables are still created.
// - After a successful creation of more than 30 entries (a whole year's
//   company tables) it runs the index and counter rebuild once.
#ifndef ZUBO_DATA_CREAMYDB_H_
#define ZUBO_DATA_CREAMYDB_H_

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "data/strufilapp.h"

namespace data {

// Who runs the creation and the services it reports to; provided by the
// session. Empty functions are skipped.
struct CreationContext {
  std::string year;          // working year, as the log shows it
  std::string operatorName;  // shown in upper case
  std::string workstation;   // network name of this workstation
  // Writes one line to the event log of the data folder.
  std::function<void(std::string_view line)> log;
  // The index and counter rebuild of the folder just filled.
  std::function<void()> rebuildIndexes;
};

std::string CREAMYDB(const std::string& folder, std::span<const TableDef* const> entries, bool isNew,
                     const CreationContext& context);

}  // namespace data

#endif  // ZUBO_DATA_CREAMYDB_H_
