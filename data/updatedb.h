// UPDATEDB: puts the table files of the working year, the data folder and
// the workstation's own folder in line with the data dictionary.
//
// Contract:
// - Pass 1 treats the working-year folder (groups 2 and 3); pass 2 the
//   group-1 tables, the session and operator tables in the data folder and
//   the work tables in the program folder. UPDATEDB(1) runs pass 1 only.
// - A missing table is created. A table whose stored fields differ from the
//   description (count, or a field's name, type, width or decimals) is
//   upgraded: its files are set aside under a leading "_", the table is
//   created anew and the records are copied back field by field by name.
// - A table is never lost: each rename is checked (none replaces a file),
//   and the set-aside files are removed only once the copy holds as many
//   records as the old table had live ones. Otherwise they stay, and the
//   user is told which files keep the data. A table whose set-aside names
//   are taken (an earlier upgrade that did not finish) is left as it is and
//   the user is told.
// - A table that could not be created is named to the user in CREAMYDB's
//   words ("Errore nella creazione archivi: - name").
// - When anything in the year folder was created or upgraded the index and
//   counter rebuild runs once at the end; created or upgraded group-1 tables
//   get their listed tags at once.
#ifndef ZUBO_DATA_UPDATEDB_H_
#define ZUBO_DATA_UPDATEDB_H_

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "data/creaindici.h"
#include "data/creamydb.h"
#include "data/strufilapp.h"

namespace data {

struct UpgradeReport {
  std::vector<std::string> created;   // table files, lower case
  std::vector<std::string> upgraded;  // copied back and cleaned up
  std::vector<std::string> keptAside; // "_" files left with the data
  std::string createError;            // CREAMYDB's text when a creation failed
  bool rebuilt = false;               // the index and counter rebuild ran
};

UpgradeReport UPDATEDB(int passes, const RebuildHooks& hooks = {});

// A conversion of stored values that comes with an upgrade of the year
// table `file` (lower case, no extension): run once that table was upgraded
// and the year's indexes rebuilt. The rooms above register theirs at start.
void RegisterUpgradeConversion(std::string file, std::function<void()> convert);

// One folder and its tables: what a pass does, without the rebuild.
UpgradeReport UpgradeFolder(const std::string& folder, std::span<const TableDef* const> tables,
                            const CreationContext& context);

// Whether the stored fields of a table file differ from the description;
// false also when the file cannot be read (it is then left alone).
bool StructureDiffers(const std::string& path, const TableDef& table);

// Moves a file. With `replace` false it fails, leaving both files, when the
// new path exists. True on success.
bool RENAME_DIR(const std::string& oldPath, const std::string& newPath, bool replace);

}  // namespace data

#endif  // ZUBO_DATA_UPDATEDB_H_
