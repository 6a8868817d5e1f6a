#include "shell/shutdown.h"

#include <filesystem>
#include <system_error>

#include "base/globals.h"
#include "base/logg.h"
#include "base/totlo.h"
#include "platform/rt/text.h"
#include "shell/aclock.h"
#include "shell/guses.h"

namespace shell {

int DeleteTemporaryFiles(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  int deleted = 0;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string ext = rt::Lower(it->path().extension().string());
    if (ext != ".pdf" && ext != ".xml") continue;
    std::error_code removeError;
    if (fs::remove(it->path(), removeError)) ++deleted;
  }
  return deleted;
}

void ShutdownSteps(bool sessionLost) {
  const Globals& g = Glob();
  LOGG("e", sessionLost ? "Uscita dal programma: sessione chiusa da un altro PC" : "Uscita dal programma",
       g.dataFolder);
  while (TotloHeldHere()) {
    if (!TOTLO("0")) break;
  }
  if (!sessionLost) GEGUSE(false);
  ACLOCK(g.operatorName, "MAINWINDOW", g.yearFolder, g.dataFolder);
  if (!g.programFolder.empty()) DeleteTemporaryFiles(g.programFolder);
}

}  // namespace shell
