// DELEXP: empties the data-export folder (its ordinary files; subfolders,
// hidden files and their contents stay) and removes the program folder's
// temporary files ("*.tmp").
//
// Contract: the export folder is emptied only when it is set, exists, and
// is neither the install (executable, libraries, width tables, update key),
// program, data or a year folder, nor lies inside one of them, nor contains
// one of them (paths compared after resolving links and
// "..", so another spelling of the same folder is caught). Otherwise nothing
// in it is touched and the refusal says why. Files that cannot be erased
// stay, silently, and are counted.
#ifndef ZUBO_YEARS_DELEXP_H_
#define ZUBO_YEARS_DELEXP_H_

#include <string>
#include <vector>

namespace years {

struct DelexpFolders {
  std::string exportFolder;  // "" while the setting is unset
  std::string programFolder;
  std::string installFolder;
  std::string dataFolder;
  std::vector<std::string> yearFolders;
};

struct DelexpReport {
  std::string refusal;  // why the export folder was left alone; "" when emptied
  int erased = 0;
  int failed = 0;
};

DelexpReport DELEXP(const DelexpFolders& folders);

// The folders of this workstation: the export setting, the program, install
// and data folders and every year folder of the data folder.
DelexpFolders CurrentDelexpFolders();

}  // namespace years

#endif  // ZUBO_YEARS_DELEXP_H_
