#include "updater/updlo.h"

#include <cstdio>

namespace updater {

int Run(const std::vector<std::string>& args) {
  if (args.empty()) {
    std::fputs("updlo: started by zubo+ with its parameters joined by \"*\"\n", stderr);
    return 2;
  }
  return 0;
}

}  // namespace updater
