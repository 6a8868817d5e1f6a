// The ledger balance of an account: debit minus credit of its journal lines
// (PNOTAD, order CONTODATA) dated from `from` to `to`, both ends included.
// Lines of a closing entry (TIPOC "b") never count, since they only reverse
// the year's balances; lines of an opening entry (TIPOC "B") do. A code
// shorter than a full one covers every account that begins with it; a blank
// code has no balance. `folder` names the year folder ("" the working
// year's). Nothing is stored: every call sums the lines anew.
#ifndef ZUBO_ACCOUNTS_ACCOUNT_BALANCE_H_
#define ZUBO_ACCOUNTS_ACCOUNT_BALANCE_H_

#include <string>
#include <string_view>

#include "platform/rt/date.h"

namespace journal {

double AccountBalance(std::string_view code, const rt::Date& from, const rt::Date& to, const std::string& folder = {});

}  // namespace journal

#endif  // ZUBO_ACCOUNTS_ACCOUNT_BALANCE_H_
