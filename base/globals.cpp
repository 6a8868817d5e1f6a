#include "base/globals.h"

#include "base/folders.h"

namespace shell {

Globals& Glob() {
  static Globals globals;
  return globals;
}

std::string Globals::LocalIni() const { return InFolder(programFolder, "zubo.ini"); }
std::string Globals::SharedIni() const { return InFolder(dataFolder, "zubo.ini"); }

const std::vector<std::string>& RefreshYearList() {
  Globals& g = Glob();
  // Without a data folder there is nothing to read: the list stays.
  if (!g.dataFolder.empty()) g.yearList = ScanYearFolders(g.dataFolder);
  return g.yearList;
}

}  // namespace shell
