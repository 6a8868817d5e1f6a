#include "base/globals.h"

#include "base/folders.h"

namespace shell {

Globals& Glob() {
  static Globals globals;
  return globals;
}

std::string Globals::LocalIni() const { return InFolder(programFolder, "zubo.ini"); }
std::string Globals::SharedIni() const { return InFolder(dataFolder, "zubo.ini"); }

}  // namespace shell
