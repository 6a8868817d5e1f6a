// The printer list and the program's default printer held for the whole run
// (GALPR, GCDEFPRINTER): loaded once after the main window is made, replaced
// when the printer dialog closes, passed by the reports to PROPFILE.
#ifndef ZUBO_PDF_RUN_PRINTERS_H_
#define ZUBO_PDF_RUN_PRINTERS_H_

#include <optional>
#include <string>

#include "pdf/printer_list.h"

namespace pdf {

struct RunPrinters {
  PrinterList GALPR;
  std::string GCDEFPRINTER;
};

// The run's printers (empty until loaded).
RunPrinters& Printers();

// Loads "lpr.ini" of the program folder merged with `systemQueues`, and the
// default printer: the flagged entry, else `systemDefault`.
void LoadRunPrinters(const std::string& programFolder, const PrinterList& systemQueues,
                     const std::optional<std::string>& systemDefault);

}  // namespace pdf

#endif  // ZUBO_PDF_RUN_PRINTERS_H_
