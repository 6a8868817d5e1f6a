/*
 * Draws a job order's summary as a PDF in the program folder, then prints it or copies its bytes
 * to a folder the user picks. Printing and exporting both start from the same drawing routine and
 * stop when it returns an empty path. Each drawing goes to the same file name, so a result has to
 * be used before the next one is drawn.
 */
#include "production/core/job_summary_out.h"

#include <cerrno>
#include <fstream>
#include <iterator>

#include "base/expfile.h"
#include "base/folders.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "pdf/output_file.h"
#include "pdf/run_printers.h"
#include "plant/commpa.h"
#include "plant/upcomm.h"
#include "platform/rt/text.h"
#include "production/core/job_figures.h"
#include "production/core/job_order.h"
#include "production/core/node_id.h"
#include "production/core/prdistc.h"

namespace production {

std::string DrawJobSummary(std::string_view nprot, std::string_view descr, const ReportEnv& env) {
  const std::string file = env.programFolder + "PrDistC.pdf";
  plant::COMMPA parts({}, true, true);
  if (!parts.IsOpen() || !parts.SetOrder("CODICE")) return {};
  // The scope limits the report to this job order's parts; the cursor must then go to the top,
  // since the report takes the table as it stands.
  ScopeTo(parts, plant::JobKey(nprot, kCodeWidth));
  parts.GoTop();
  const SummaryTotals totals = SummaryTotalsOf(nprot);
  const std::string title = "[ " + JobNumberText(nprot) + " ]  " + rt::RTrim(std::string(descr));
  PRDISTC report(env, true);
  return report.STPDF(file, parts, title, totals.standard, totals.effective) ? file : std::string();
}

bool PrintJobSummary(std::string_view nprot, std::string_view descr, std::string_view printer, int copies,
                     pdf::PrintQueue& queue) {
  const std::string file = DrawJobSummary(nprot, descr, ReportEnv::FromRun());
  return !file.empty() &&
         pdf::PROPFILE({file}, printer, copies, true, pdf::Printers().GALPR, pdf::Printers().GCDEFPRINTER, queue);
}

std::string JobSummaryFileName(std::string_view nprot) {
  // The slash of the job number would be read as a folder separator in a path, so it becomes a
  // hyphen.
  return "Commessa_" + rt::StrTran(JobNumberText(nprot), "/", "-") + ".pdf";
}

bool ExportJobSummary(std::string_view nprot, std::string_view descr, const std::string& folder) {
  // The folder is settled before drawing, so a refusal leaves the previously drawn PDF alone.
  if (!shell::EXPFILE(false, folder, {}, {})) {
    shell::WARNING("La cartella di destinazione non esiste !");
    return false;
  }
  const std::string drawn = DrawJobSummary(nprot, descr, ReportEnv::FromRun());
  if (drawn.empty()) return false;
  // Binary mode keeps the PDF's bytes free of line-end translation.
  std::ifstream in(drawn, std::ios::binary);
  std::string bytes;
  if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const std::string name = JobSummaryFileName(nprot);
  // A drawn file that can't be opened counts as an I/O error: the write is skipped and the warning
  // below still has a reason to show.
  int error = in ? 0 : EIO;
  if (error == 0 &&
      pdf::WriteFileAtomically(shell::ExportFolderFrom(folder) + name, {bytes}, &error) == pdf::WriteResult::kOk) {
    return true;
  }
  shell::WARNING("Non è possibile creare il file " + name + "\r" + pdf::WriteFailureText(error));
  return false;
}

}  // namespace production
