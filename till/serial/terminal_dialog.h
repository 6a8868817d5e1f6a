// The barcode terminal dialog as the row importer of the documents calls
// it: CCOM shown modally over `owner` with the terminal settings; the path
// of the file it received ("" when nothing was received).
#ifndef ZUBO_TILL_SERIAL_TERMINAL_DIALOG_H_
#define ZUBO_TILL_SERIAL_TERMINAL_DIALOG_H_

#include <string>

class QWidget;

namespace till {

std::string RunTerminalDialog(QWidget* owner, const std::string& port, bool carriageReturn, const std::string& connect,
                              const std::string& read, const std::string& end);

}  // namespace till

#endif  // ZUBO_TILL_SERIAL_TERMINAL_DIALOG_H_
