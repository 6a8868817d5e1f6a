// PROPFILE: the one exit of every report: print a generated file on a
// printer of the printer list, or open it with the desktop's viewer.
//
// A network printer (see IsNetworkPrinter) gets the raw bytes of each file
// over one TCP connection, its preamble line first; any other printer gets
// each file as a print job on its queue, with the copies as a job option.
// The desktop's default printer is never changed. Opening goes through the
// message sink's viewer, so it can be replaced.
#ifndef ZUBO_PDF_PROPFILE_H_
#define ZUBO_PDF_PROPFILE_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/mdpdf.h"
#include "pdf/printer_list.h"

namespace pdf {

// How a file reaches a print queue; the program uses CUPS, tests their own.
class PrintQueue {
 public:
  virtual ~PrintQueue() = default;
  // One job of `copies` copies on the named queue (empty: the desktop's
  // default queue). False when it was refused.
  virtual bool PrintFile(const std::string& queue, const std::string& path, int copies) = 0;
};

// The CUPS queues of the system.
PrintQueue& SystemPrintQueue();

// Milliseconds a network printer has to accept the connection and each send.
inline constexpr int kNetworkPrinterTimeoutMs = 3000;

// Prints (`print` true) every file `copies` times on `printer`, an entry of
// `printers` (GALPR): matched by its whole name first, by the beginning of
// its name only when no name is equal; an empty name means the program's
// default printer `defaultPrinter` (GCDEFPRINTER). A name that matches no
// entry is taken as a queue name. With `print` false the first file is
// opened in the viewer. File names are trimmed of blanks. Returns false when
// something could not be printed or opened (the user has been told).
bool PROPFILE(const std::vector<std::string>& files, std::string_view printer, int copies, bool print,
              const PrinterList& printers, std::string_view defaultPrinter,
              PrintQueue& queue = SystemPrintQueue());

// A report's drawing into `file`: an older file of that name is removed
// first, so that a failed drawing never leaves one behind to be printed or
// opened. True when the drawing succeeded and wrote the file; the writer has
// already reported its error otherwise. The writer is destroyed afterwards.
bool RunReport(MDPDF& report, const std::string& file, const std::function<void()>& drawing);

}  // namespace pdf

#endif  // ZUBO_PDF_PROPFILE_H_
