// The barcode terminal's readings: RCOM reads the terminal settings, lets
// the terminal dialog receive the readings into a file, reads the file
// (IMPOF_CODQ) and hands each code and quantity to the calling window's row
// save. Shared by the document form, the till and the physical inventory.
//
// Contract:
// - The received file is checked whole before any row is written: every
//   line must read "code;quantity" with a code and a number; a line that
//   does not is reported with its number and reason and nothing is written.
// - Readings of the same code (cut to the item-code length) are summed, in
//   the order of the code's first line.
// - The first refusal of the row save stops the transfer; the rows written
//   before it stay.
#ifndef ZUBO_DOCUMENTS_FORM_RCOM_H_
#define ZUBO_DOCUMENTS_FORM_RCOM_H_

#include <functional>
#include <istream>
#include <string>
#include <vector>

namespace documents::form {

struct TerminalReading {
  std::string code;
  double quantity = 0;
};

struct TerminalFile {
  std::vector<TerminalReading> readings;
  std::vector<std::string> bad;  // "riga N: reason"
};

TerminalFile IMPOF_CODQ(std::istream& in);

// What the terminal dialog is given: port, commands and whether each
// command ends with a carriage return ([Term] of the local settings).
struct TerminalSettings {
  std::string port;
  bool carriageReturn = false;
  std::string connect, read, end;
};
TerminalSettings ReadTerminalSettings();

// The terminal dialog: receives the readings and returns the path of the
// file it wrote ("" when nothing was received).
using TerminalDialog = std::function<std::string(const TerminalSettings&)>;
// The calling window's row save: true when the row was written.
using ReadingSave = std::function<bool(const std::string& code, double quantity)>;

// "" when every reading became a row; else the message to show.
std::string RCOM(const TerminalDialog& dialog, const ReadingSave& save);

}  // namespace documents::form

#endif  // ZUBO_DOCUMENTS_FORM_RCOM_H_
