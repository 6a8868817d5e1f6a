// The folders a table class opens its table in when it is given none: the
// data folder shared by every workstation, the workstation's own program
// folder and the working-year folder. The start-up sets them and the year
// selection changes the year folder; a table object takes the folder current
// at its construction and keeps it.
#ifndef ZUBO_DATA_TABLE_FOLDERS_H_
#define ZUBO_DATA_TABLE_FOLDERS_H_

#include <string>

#include "data/strufilapp.h"

namespace data {

// Each folder with its trailing "/" ("" until set).
struct TableFolders {
  std::string data;
  std::string program;
  std::string year;
};

// Replaces the folders for the whole process (user-interface thread); a
// missing trailing "/" is added.
void SetTableFolders(const TableFolders& folders);
const TableFolders& CurrentTableFolders();

// The folder a table lives in by its description's rule.
std::string DefaultFolder(const TableDef& table);

}  // namespace data

#endif  // ZUBO_DATA_TABLE_FOLDERS_H_
