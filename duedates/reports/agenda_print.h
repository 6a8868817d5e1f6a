// The prints and the export of the agenda's due dates, run on the agenda's
// own due-date table: the selection by order, scope and filter, the list
// report or the dBASE export, and the table put back as the agenda keeps it
// (its order, its scope as both bounds, the selected due date).
#ifndef ZUBO_DUEDATES_REPORTS_AGENDA_PRINT_H_
#define ZUBO_DUEDATES_REPORTS_AGENDA_PRINT_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "duedates/reports/due_report.h"
#include "duedates/reports/prages.h"
#include "platform/db/dbserver.h"
#include "platform/rt/date.h"

namespace duedates::reports {

inline constexpr std::string_view kAllCategories = "--- Tutte ---";

// The choice made in the print dialog (STAMPAGE).
struct PrintChoice {
  rt::Date from;
  rt::Date to;
  std::string category = std::string(kAllCategories);
  std::string state = "A";   // "X": settled due dates instead of open ones
  bool exportData = false;
  std::string destination;   // the export folder, trimmed
};

// Where a report goes: the printer (PROPFILE on the current printer) in the
// program; tests record the file.
using PrintFile = std::function<bool(const std::string& file)>;

struct PrintEnv {
  DueReportEnv report;
  rt::Date today;  // the system date, for the export's name
  PrintFile print;
};

// "--- Tutte ---" and the categories of TODO_C as stored (blank-padded).
std::vector<std::string> CategoryList();

// The dialog's defaults: the Monday and the Sunday of the week after `workingDate`.
void NextWeek(const rt::Date& workingDate, rt::Date* monday, rt::Date* sunday);

enum class PrintOutcome { kNothingSelected, kDone, kFailed };

// Steps after the dialog: select, print or export, restore. `selected` is
// the record of the due date selected in the agenda (0: none).
PrintOutcome PrintOrExport(db::DbServer& todo, uint32_t selected, const PrintChoice& choice, const PrintEnv& env);

// The balances print: the open due dates of the period, the side and
// subject applied by the report; the table is given back its order, scope
// (both bounds the saved top) and record.
PrintOutcome PrintBalances(db::DbServer& todo, const rt::Date& from, const rt::Date& to,
                           const SummaryParams& params, const PrintEnv& env);

// The program's PrintEnv: the run's report values and the current printer.
PrintEnv ProgramPrintEnv();

}  // namespace duedates::reports

#endif  // ZUBO_DUEDATES_REPORTS_AGENDA_PRINT_H_
