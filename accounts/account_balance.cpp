/*
 * Sums debit minus credit over the journal lines that an index scope on the account code selects,
 * testing dates and closing lines inside the loop.
 */
#include "accounts/account_balance.h"

#include "accounts/pnotad.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace journal {

double AccountBalance(std::string_view code, const rt::Date& from, const rt::Date& to, const std::string& folder) {
  // Only trailing blanks go: a leading one, as in " 5. 1", belongs to the key.
  const std::string key = rt::RTrim(code);
  if (rt::AllTrim(key).empty()) return 0;
  PNOTAD lines(folder, true, true);
  if (!lines.IsOpen() || !lines.SetOrder("CONTODATA")) return 0;
  lines.OrderScope(db::DbServer::kTop, db::Value(key));
  lines.OrderScope(db::DbServer::kBottom, db::Value(key));
  double balance = 0;
  for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
    if (lines.TIPOC() == "b") continue;
    const rt::Date date = lines.DATAPROT();
    if ((!from.IsEmpty() && date < from) || (!to.IsEmpty() && to < date)) continue;
    balance += lines.DARE() - lines.AVERE();
  }
  return rt::Round(balance, 2);
}

}  // namespace journal
