// What zubo+ plugs into the shell before the start-up runs: the start-up
// steps and hooks of the subsystems built so far, and the menu commands
// whose windows exist. A command installed here becomes enabled in the main
// window; the shell still runs its session and exclusive-flag checks first.
#pragma once

#include <string>
#include <vector>

#include "settings/preferences_env.h"

class QWidget;

namespace wiring {

// Installs every subsystem's start-up steps, environment and commands.
void InstallSubsystems();

// What the preferences dialog opened over `owner` (the main window) is
// given: the run's company identity, help, menu and session check.
settings::PreferencesEnv ProgramPreferencesEnv(QWidget* owner);

// The menu commands InstallSubsystems makes available.
const std::vector<std::string>& InstalledCommands();

}  // namespace wiring
