// The balance sheets of the main window's BILANCI: every account of the
// chart with its balance summed anew from the journal lines into S_BIL, then
// drawn by PRBIL (periodic "P", opening "A", closing "C") or PRCECOS (by cost
// centre "E"). The opening and closing balances also write the year's
// opening or closing journal entry. Headless; the dialogs are asked through
// BalanceDialogs.
//
// Contract:
// - Lines of a closing entry (TIPOC "b") never count; opening lines do.
// - A balance below 0.001 in absolute value counts as zero.
// - The opening balance reads the previous year's chart and journal from
//   that year's folder, given explicitly: the program's year stays put.
// - An opening or closing entry is written whole or not at all: its
//   counters, the earlier entry and its lines are all held before anything
//   changes, and an entry that would not balance (result account missing)
//   is refused with a message. The balance sheet is printed in any case.
#ifndef ZUBO_REGISTERS_CORE_BALANCE_COMPILE_H_
#define ZUBO_REGISTERS_CORE_BALANCE_COMPILE_H_

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "accounts/s_bil.h"
#include "data/progwin.h"
#include "platform/rt/date.h"
#include "registers/core/register_run.h"

namespace registers {

// The dialogs BILANCI shows; nullopt when closed without confirming.
struct BalanceDialogs {
  std::function<std::optional<std::pair<rt::Date, rt::Date>>()> period;                      // BILANCIODATA
  std::function<std::optional<std::string>()> costCentre;                                    // BILANCIOCECOS
  std::function<std::optional<rt::Date>(const std::string& question, const rt::Date& date)> entryDate;  // BILANCIOMAN
  // The journal entry form in its opening mode (earlier entry's record, date).
  std::function<void(uint32_t record, const rt::Date& date)> manualOpening;
};

// Fills S_BIL (emptied) with the accounts of the chart of `folder` and
// their balances for mode "P", "A", "C" (lines from `from` to `to`) or "E"
// (every line, split by the cost centre of its entry). Zero balances are
// removed but for the result account the mode keeps (`keepCode`).
bool FillBalance(accounts::S_BIL& bil, char mode, const rt::Date& from, const rt::Date& to, const std::string& folder,
                 const std::string& keepCode = {}, data::PROGWIN* progress = nullptr);

// The customers' and suppliers' accounts folded into one row per
// sub-master ("CREDITI "/"DEBITI "), as the balance sheet shows them.
bool GroupSubjects(accounts::S_BIL& bil, char mode);

enum class BalanceOutcome { kCancelled, kManual, kPrinted, kNotPrinted };

struct BalanceResult {
  BalanceOutcome outcome = BalanceOutcome::kCancelled;
  bool entryWritten = false;
};

BalanceResult BILANCI(char mode, const BalanceDialogs& dialogs, const RunEnv& env);

}  // namespace registers

#endif  // ZUBO_REGISTERS_CORE_BALANCE_COMPILE_H_
