// GUSES: the open sessions of a data folder, one row per logged-in
// workstation. A row's identity is the workstation's network name (NETN);
// it also names the operator and the login date and time, so that an
// administrator can see who holds a session.
#pragma once

#include <string>
#include <vector>

namespace shell {

struct SessionRow {
  std::string workstation;
  std::string operatorName;
  std::string date;  // dd/mm/yy
  std::string time;  // hh:mm:ss
};

// Makes the table of the data folder when missing.
bool EnsureSessionTable(const std::string& dataFolder, std::string* error);

// GEGUSE(true) registers this workstation (Glob().networkName) for the
// logged-in operator in the run's data folder, replacing a row it left
// behind; GEGUSE(false) removes this workstation's rows. False when the
// table could not be written.
bool GEGUSE(bool registerSession);

// True when the data folder holds this workstation's row (the headless part
// of MAINWINDOW:OKGUSE). A table that cannot be opened counts as found, so
// that a busy table (packed by the maintenance) never ends a session.
bool SessionRegistered();

// Every session row, in record order.
std::vector<SessionRow> Sessions(const std::string& dataFolder);

}  // namespace shell
