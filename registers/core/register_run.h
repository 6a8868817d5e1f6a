// The register print run: one print, preview or export of a register of the
// working year, from the checks of the dialog's values to the record of a
// definitive print. Headless; the dialog CONTASTA calls it.
//
// Contract:
// - Bad dates or an export folder that cannot be used stop the run before
//   anything is read or written.
// - Every book (the journal book and each VAT register, the public
//   administration's included) keeps its own progress and its own numbers:
//   a number is final once its book printed it definitively, and only that
//   book's print limits it.
// - The renumbering, when asked, is all or nothing: entries held elsewhere
//   are reported and the user chooses whether to print without it; a held
//   counter stops the run. It renumbers in date order every entry not yet
//   printed by its books, so that the pages of any print read in order.
//   Whatever the answer, a definitive print gives the entries it shows the
//   book's numbers in the order printed, after the last it printed
//   (NumberForPrint), under the progress window; an entry held elsewhere
//   stops it. A number an entry bore that the reordering or the print
//   changed is told once the run ends, the entry named with its number
//   before and after.
// - A definitive print holds its book (settings::BookHold) from after its
//   questions to recording its progress, and reads the progress and the
//   entries again under the hold: no entry of the book is saved, deleted or
//   corrected meanwhile on any workstation, so the span it records holds no
//   entry its pages do not carry, and a question left open keeps no other
//   workstation waiting. What it tells under the hold is shown once the
//   hold is gone. A book held by another print, or by a save under way past
//   a bounded wait, stops it in words before anything is written. The
//   entries its reordering or its numbering held stay held until the run
//   ends, past the recording of its progress.
// - A definitive print records its progress (date, page, number) only after
//   its PDF file was written completely and handed to the printer: never
//   after a preview, an export or a failed drawing or printing, never for a
//   period without entries, which sends no page, unless the span reaches the
//   end of a period or of the year of a VAT register with entries in it:
//   then the page of its summaries is printed and recorded up to the span's
//   end. Otherwise the date recorded is the latest registration date
//   printed, and a recorded progress never moves backwards.
// - A VAT register's pages summarise each period, and the year, once: a
//   definitive print records beside its progress the end of the last period
//   its span reached, and the runs after it summarise such a period again
//   only for an entry of theirs in it.
// - An export never replaces a file of the export folder without asking.
// - A print (not a preview, not an export) without any printer installed is
//   refused before anything is asked, renumbered or recorded.
#ifndef ZUBO_REGISTERS_CORE_REGISTER_RUN_H_
#define ZUBO_REGISTERS_CORE_REGISTER_RUN_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/progwin.h"
#include "registers/core/prligio.h"
#include "registers/core/register_compile.h"
#include "registers/core/report_env.h"
#include "settings/parac.h"

namespace registers {

struct RunChoice {
  Register reg = Register::kJournal;
  rt::Date from;
  rt::Date to;
  bool definitive = false;
  bool exportData = false;
  std::string exportFolder;
  // The last page printed of the register, as the dialog shows it; the run
  // follows the register's recorded progress when that is further.
  int pageOffset = 0;
};

// Where a report goes: printed (`preview` false) or opened for viewing;
// false when that failed (the user has been told).
using ReportOutput = std::function<bool(const std::string& file, bool preview)>;

struct RunEnv {
  ReportEnv report;
  rt::Date today;
  bool quarterly = false;  // [Contabilita] IvaTrim
  ReportOutput output;
  bool printerInstalled = true;
  data::PROGWIN* progress = nullptr;

  // The run's values: report values, today, the VAT period setting, the
  // current printer through PROPFILE, whether any printer is installed.
  static RunEnv FromRun();
};

enum class RunOutcome { kBadStart, kBadEnd, kBadFolder, kStopped, kExported, kPrinted, kFailed };

struct RunResult {
  RunOutcome outcome = RunOutcome::kFailed;
  // A definitive print's result: the register's new last print, as recorded
  // in PARAC.
  std::optional<settings::RegisterProgress> progress;
  // The entries whose numbers the run changed (by the reordering or the
  // print's numbering), in the words the clerk was told after it.
  std::vector<std::string> numbersChanged;
};

// The export file of a register exported on `today`: prefix + "dd-mm-yy" + ".DBF".
std::string ExportName(std::string_view prefix, const rt::Date& today);

RunResult RunRegister(const RunChoice& choice, bool preview, const RunEnv& env);

// What the register dialog and the run say when no printer is installed.
inline constexpr const char* kNoPrinter = "Impossibile stampare. Non esistono stampanti installate !";

}  // namespace registers

#endif  // ZUBO_REGISTERS_CORE_REGISTER_RUN_H_
