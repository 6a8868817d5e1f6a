#include "pdf/run_printers.h"

namespace pdf {

RunPrinters& Printers() {
  static RunPrinters printers;
  return printers;
}

void LoadRunPrinters(const std::string& programFolder, const PrinterList& systemQueues,
                     const std::optional<std::string>& systemDefault) {
  RunPrinters& run = Printers();
  run.GALPR = MergePrinterList(ReadLprFile(programFolder + "lpr.ini"), systemQueues);
  run.GCDEFPRINTER = GETDEFPRINTER(run.GALPR, systemDefault);
}

}  // namespace pdf
