// Every command the program wires exists in a menu bar and becomes available,
// so a misspelt symbol cannot leave a built window unreachable.
#include "app/wiring/program_wiring.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "shell/commands.h"

namespace {

bool InSomeMenu(const std::string& symbol) {
  for (const bool manufacturing : {true, false}) {
    const auto commands = shell::CommandsOf(shell::MenuBar(manufacturing));
    if (std::find(commands.begin(), commands.end(), symbol) != commands.end()) return true;
  }
  return false;
}

TEST(ProgramWiring, EveryInstalledCommandIsInAMenuAndAvailable) {
  wiring::InstallSubsystems();
  ASSERT_FALSE(wiring::InstalledCommands().empty());
  for (const auto& symbol : wiring::InstalledCommands()) {
    EXPECT_TRUE(InSomeMenu(symbol)) << symbol;
    EXPECT_TRUE(shell::Commands::Program().Available(symbol)) << symbol;
  }
  // Commands of subsystems not built yet stay unavailable.
  EXPECT_FALSE(shell::Commands::Program().Available("_MANUTENZIONE"));
}

}  // namespace
