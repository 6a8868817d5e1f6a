// The printer list: network printers registered in "lpr.ini" of the program
// folder, merged with the system's print queues.
//
// A line of "lpr.ini" is five fields joined by ";" (name; address; port;
// preamble line; default flag "X"), in Windows-1252, ending in CR LF. Names
// are compared whole: a registered "Laser 2" never hides a queue "Laser".
// Loading the list never changes the desktop's default printer; the
// program's default printer is the flagged entry.
#ifndef ZUBO_PDF_PRINTER_LIST_H_
#define ZUBO_PDF_PRINTER_LIST_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/print/cups_printers.h"

namespace pdf {

struct PrinterEntry {
  std::string name;
  std::string address;   // IPv4 address of a network printer; a queue's device
  std::string port;      // TCP port of a network printer
  std::string preamble;  // a line sent to a network printer before the data
  std::string flag;      // "X": the program's default printer
  friend bool operator==(const PrinterEntry&, const PrinterEntry&) = default;
};
using PrinterList = std::vector<PrinterEntry>;

// True for an entry printed over the network: its address holds exactly
// three "." (a dotted IPv4 address) and is not a queue's device URI, or it is
// a host name given with a port.
bool IsNetworkPrinter(const PrinterEntry& entry);

// The entries of an "lpr.ini" file, in file order; empty when it cannot be
// read. Blank lines are skipped; a line of fewer than five fields is padded
// with empty ones, extra fields are dropped.
PrinterList ReadLprFile(const std::string& path);

// The system's queues as entries: name, device, and three empty fields.
PrinterList GETWINPRINTERS();
PrinterList ToEntries(const std::vector<print::SystemPrinter>& printers);

// The registered entries plus every system queue not registered under
// exactly its name, sorted by name in Italian collation.
PrinterList MergePrinterList(PrinterList registered, const PrinterList& system);

// "lpr.ini" of `programFolder` merged with the system's queues.
PrinterList GETPRINTERLIST(const std::string& programFolder);

// The name of the first entry whose flag begins with "X"; else the desktop's
// default queue (`systemDefault`); else empty.
std::string GETDEFPRINTER(const PrinterList& list, const std::optional<std::string>& systemDefault);

// The entries' names, in list order.
std::vector<std::string> VIEWLPR(const PrinterList& list);

// Writes the list to "lpr.ini" of `programFolder` (trailing blanks of fields
// 1 to 4 removed). On failure shows "Impossibile memorizzare le modifiche !"
// and returns false; the old file is then left whole.
bool NEWLPR(const std::string& programFolder, const PrinterList& list);

// The entry printed on for `name`: the first whose name equals it, else the
// first whose name begins with it; nullptr when none (or `name` is empty).
const PrinterEntry* FindPrinter(const PrinterList& list, std::string_view name);

}  // namespace pdf

#endif  // ZUBO_PDF_PRINTER_LIST_H_
