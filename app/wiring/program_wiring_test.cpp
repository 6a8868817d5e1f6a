// Every command the program wires exists in a menu bar and becomes available,
// so a misspelt symbol cannot leave a built window unreachable.
#include "app/wiring/program_wiring.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "shell/commands.h"
#include "shell/startup.h"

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

TEST(ProgramWiring, RegisteredStartupStepsTakeTheirWaitingPlaces) {
  wiring::InstallSubsystems();
  shell::Startup startup;
  for (const char* name : {"POSTINIT: elenco stampanti", "Tabelle larghezze font PDF", "UPDATEDB", "NBCod"}) {
    startup.AddWaiting(name, "subsystem");
  }
  shell::InstallRegisteredSteps(startup);
  EXPECT_TRUE(startup.Waiting().empty());
}

}  // namespace
