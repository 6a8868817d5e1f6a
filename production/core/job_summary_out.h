// The job order's summary sent out from the state dialog: its parts with the
// presumed and effective figures and totals (the report of the detail
// window's summary tab, "PrDistC.pdf" of the program folder), printed on a
// chosen printer or exported as a PDF file into a chosen folder.
//
// Contract: an export is drawn in the program folder first and written into
// the chosen folder whole, under its final name only once every byte is on
// disk: a failure leaves an earlier export of the job order as it was.
#ifndef ZUBO_PRODUCTION_CORE_JOB_SUMMARY_OUT_H_
#define ZUBO_PRODUCTION_CORE_JOB_SUMMARY_OUT_H_

#include <string>
#include <string_view>

#include "pdf/propfile.h"
#include "production/core/bom_report.h"

namespace production {

// The summary of job order `nprot` (described `descr`) drawn into the
// program folder's "PrDistC.pdf"; its path, or "" when it was not written
// (the writer has told why).
std::string DrawJobSummary(std::string_view nprot, std::string_view descr, const ReportEnv& env);

// Prints the summary `copies` times on `printer` (an entry of the run's
// printers, or a queue name; empty: the program's default printer). False
// when nothing was printed (the user has been told).
bool PrintJobSummary(std::string_view nprot, std::string_view descr, std::string_view printer, int copies,
                     pdf::PrintQueue& queue = pdf::SystemPrintQueue());

// The exported file's name: "Commessa_15-22.pdf" for job order 15/22.
std::string JobSummaryFileName(std::string_view nprot);

// Exports the summary into `folder` (as typed or stored, "\" separators
// allowed) under JobSummaryFileName, replacing an earlier export. The folder
// is checked first (an empty one refused, a missing one created on
// request); a refused folder gives "La cartella di destinazione non esiste !".
// False (told) when no file was written.
bool ExportJobSummary(std::string_view nprot, std::string_view descr, const std::string& folder);

}  // namespace production

#endif  // ZUBO_PRODUCTION_CORE_JOB_SUMMARY_OUT_H_
