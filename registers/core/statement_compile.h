// The account statements (mode "E") and account balances (mode "S") of the
// working year: the journal lines of one account, or of every account,
// summed anew into S_EXTRA (per account: the balance before the period, one
// line per movement with its running balance, the period totals and
// balances) and S_EXTRA2 (one record per account with movements in the
// period). Headless; the dialog EXTRASTA drives it.
//
// Contract:
// - Lines are read by account, date and protocol (tag CONTODATA); each
//   line's entry header is found by its protocol.
// - The balance before the period is the sum of debit minus credit of the
//   earlier lines, whatever their sign, as the period balance is.
// - An account missing from the chart gets blank descriptions; nothing stops.
#ifndef ZUBO_REGISTERS_CORE_STATEMENT_COMPILE_H_
#define ZUBO_REGISTERS_CORE_STATEMENT_COMPILE_H_

#include <string>

#include "data/progwin.h"
#include "platform/rt/date.h"
#include "registers/core/worktables.h"

namespace registers {

// `mode` "S" the balances, anything else the statements; `account` a full
// code, a prefix, or "" for every account; `folder` the year folder ("" the
// working year's). False when a table could not be read or written.
bool CompileStatements(std::string_view mode, std::string_view account, const rt::Date& from, const rt::Date& to,
                       S_EXTRA& lines, S_EXTRA2& accounts, const std::string& folder = {},
                       data::PROGWIN* progress = nullptr);

// The description of a movement line: the line's own description when it
// has one, else the reason, the header's account text (when it differs from
// the line's account description) and the entry's notes; 70 characters.
std::string MovementDescription(std::string_view cdes, std::string_view dcausal, std::string_view headerConto,
                                std::string_view descon, std::string_view note);

}  // namespace registers

#endif  // ZUBO_REGISTERS_CORE_STATEMENT_COMPILE_H_
