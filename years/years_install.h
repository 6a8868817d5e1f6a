// What the years subsystem installs in the program at start.
#ifndef ZUBO_YEARS_YEARS_INSTALL_H_
#define ZUBO_YEARS_YEARS_INSTALL_H_

namespace years {

// The filling of a new year from the year before, offered by every year
// choice.
void InstallYears();

}  // namespace years

#endif  // ZUBO_YEARS_YEARS_INSTALL_H_
