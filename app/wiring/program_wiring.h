// What zubo+ plugs into the shell before the start-up runs: the start-up
// steps and hooks of the subsystems built so far, and the menu commands
// whose windows exist. A command installed here becomes enabled in the main
// window; the shell still runs its session and exclusive-flag checks first.
#pragma once

#include <string>
#include <vector>

namespace wiring {

// Installs every subsystem's start-up steps, environment and commands.
void InstallSubsystems();

// The menu commands InstallSubsystems makes available.
const std::vector<std::string>& InstalledCommands();

}  // namespace wiring
