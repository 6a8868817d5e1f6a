/*
 * Copies the caller's values into the dialog's settings, runs it modally and returns the received
 * file's path however the dialog was closed; other settings keep their defaults.
 */
#include "till/serial/terminal_dialog.h"

#include "till/serial/ccom.h"

namespace till {

std::string RunTerminalDialog(QWidget* owner, const std::string& port, bool carriageReturn, const std::string& connect,
                              const std::string& read, const std::string& end) {
  TerminalSettings settings;
  settings.port = port;
  settings.carriageReturn = carriageReturn;
  settings.connect = connect;
  settings.read = read;
  settings.end = end;
  CCOM dialog(settings, owner);
  dialog.exec();
  return dialog.SOUT();
}

}  // namespace till
