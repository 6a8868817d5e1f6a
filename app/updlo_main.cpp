// updlo: wiring only.
#include <string>
#include <vector>

#include "updater/updlo.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return updater::Run(args);
}
