// What the program wiring installs so that the shell runs the table
// services: the structure upgrade of a year made by DIRSCAN and of the
// start-up step "UPDATEDB", and the year chooser of the start-up check.
#ifndef ZUBO_SHELL_WINDOW_TABLE_SERVICES_H_
#define ZUBO_SHELL_WINDOW_TABLE_SERVICES_H_

#include <functional>

#include "data/selanno.h"

namespace data {

// The year choice over the shell: DIRSCAN makes a year, ACLOCK releases the
// operator's lock notes; `setCaption` refreshes the main window's caption
// (may be empty where the caller sets it afterwards); `closeChildren` closes
// the main window's child windows before the year changes, so that none
// keeps the tables of the year left (empty where there are none).
YearHooks ShellYearHooks(std::function<void()> setCaption, std::function<void()> closeChildren = {});

// The filling of a new year from the year before that every year choice
// offers (the years subsystem installs it at start).
void SetNewYearFill(decltype(YearHooks::fillFromPrevious) fill);

// Installs the year upgrade (two passes), the start-up step "UPDATEDB", the
// start-up year chooser and the progress dialog that shows every PROGWIN
// (index rebuild, upgrade); call before the start-up is built.
void InstallTableServices();

}  // namespace data

#endif  // ZUBO_SHELL_WINDOW_TABLE_SERVICES_H_
