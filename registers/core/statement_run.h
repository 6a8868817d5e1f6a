// The print, preview or export of the account statements (mode "E") or the
// account balances (mode "S"): the checks of the dialog's values, the
// compilation, then the report or the copy of the mode's work table.
// Headless; the dialog EXTRASTA calls it.
#ifndef ZUBO_REGISTERS_CORE_STATEMENT_RUN_H_
#define ZUBO_REGISTERS_CORE_STATEMENT_RUN_H_

#include <string>

#include "registers/core/register_run.h"

namespace registers {

struct StatementChoice {
  std::string mode = "E";  // "S" balances
  std::string account;     // "" every account
  rt::Date from;
  rt::Date to;
  bool exportData = false;
  std::string exportFolder;
};

enum class StatementOutcome { kBadStart, kBadEnd, kBadFolder, kNothing, kExported, kPrinted, kFailed };

// The export file's name: "saldi_" or "estratti_" + "dd-mm-yy" + ".dbf".
std::string StatementExportName(std::string_view mode, const rt::Date& today);

// Why the period `from`-`to` is refused: it must lie in the working year,
// start before it ends and end by today.
std::string StatementPeriodRefusal(const rt::Date& from, const rt::Date& to, std::string_view workingYear,
                                   const rt::Date& today);

StatementOutcome RunStatements(const StatementChoice& choice, bool preview, const RunEnv& env);

}  // namespace registers

#endif  // ZUBO_REGISTERS_CORE_STATEMENT_RUN_H_
