// What zubo+ plugs into the shell before the start-up runs: the start-up
// steps and hooks of the subsystems built so far, and the menu commands
// whose windows exist. A command installed here becomes enabled in the main
// window; the shell still runs its session and exclusive-flag checks first.
#pragma once

#include <string>
#include <vector>

#include "documents/form/doc_print.h"
#include "settings/preferences_env.h"

class QWidget;

namespace wiring {

// Installs every subsystem's start-up steps, environment and commands.
void InstallSubsystems();

// What the preferences dialog opened over `owner` (the main window) is
// given: the run's company identity, help, menu and session check.
settings::PreferencesEnv ProgramPreferencesEnv(QWidget* owner);

// What the document form's print is given: the label printer of the item
// labels, on the run's printers.
documents::form::DocPrintEnv ProgramDocPrintEnv();

// The menu commands InstallSubsystems makes available.
const std::vector<std::string>& InstalledCommands();

}  // namespace wiring
