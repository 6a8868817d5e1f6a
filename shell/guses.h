// GUSES: the open sessions of a data folder, one row per running copy of
// the program. A row's identity (NETN) is the workstation's network name and
// the copy's process number, so that two copies on one workstation hold two
// sessions; it also names the operator and the login date and time, so that
// an administrator can see who holds a session.
#pragma once

#include <string>
#include <vector>

namespace shell {

struct SessionRow {
  std::string workstation;
  long process = 0;  // 0 for a row that names no process
  std::string operatorName;
  std::string date;  // dd/mm/yy
  std::string time;  // hh:mm:ss
};

// Makes the table of the data folder when missing.
bool EnsureSessionTable(const std::string& dataFolder, std::string* error);

// GEGUSE(true) registers this session (Glob().networkName and this process)
// for the logged-in operator in the run's data folder, removing the rows of
// this workstation whose process no longer runs (copies stopped without
// logging out); GEGUSE(false) removes this session's row only, never another
// copy's. False when the table could not be written.
bool GEGUSE(bool registerSession);

// True when the data folder holds this session's row (the headless part
// of MAINWINDOW:OKGUSE). A table that cannot be opened counts as found, so
// that a busy table (packed by the maintenance) never ends a session.
bool SessionRegistered();

// This session's identity as its row names it ("host:pid"), so that work it
// leaves in a shared folder can name its owner.
std::string SessionIdentity();

// Whether the session `identity` (as SessionIdentity gives it) may still be
// at work: on this host while its process runs; on another host while its
// row stands in the run's data folder (that host's next login clears the
// rows its stopped copies left). A table that cannot be read counts as
// alive, so that busy work is never taken for abandoned work.
bool SessionAlive(const std::string& identity);

// Every session row, in record order.
std::vector<SessionRow> Sessions(const std::string& dataFolder);

}  // namespace shell
