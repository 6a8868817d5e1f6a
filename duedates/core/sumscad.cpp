/*
 * Walks the due dates of one state and date range in key order, adds or subtracts what each still
 * asks, then restores the table.
 */
#include "duedates/core/sumscad.h"

#include "data/riposerv.h"
#include "duedates/core/todo.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace duedates {

double SUMSCAD(TODO& todo, const rt::Date& from, const rt::Date& to, std::string_view subject, SumMode mode,
               std::string_view state) {
  if (!todo.IsOpen()) return 0;
  const data::SavedPosition saved = data::RIPOSERV(todo);
  todo.SetOrder("OKDATA");
  // Keys join state and date, so state "A" from 1 March 2024 starts at "A20240301"; both end dates
  // count.
  todo.OrderScope(db::DbServer::kTop, std::string(state) + rt::DTOS(from));
  todo.OrderScope(db::DbServer::kBottom, std::string(state) + rt::DTOS(to));
  const std::string wanted = rt::RTrim(subject);
  double total = 0;
  for (todo.GoTop(); !todo.Eof(); todo.Skip(1)) {
    const double amount = AskedAmount(todo);
    if (amount <= 0) continue;
    if (!wanted.empty() && rt::RTrim(todo.SOGGETTO()) != wanted) continue;
    if (todo.PAGA()) {
      // Payables subtract in every mode that counts them, so kPayables alone gives a negative
      // total.
      if (mode != SumMode::kReceivables) total -= amount;
    } else if (mode != SumMode::kPayables) {
      total += amount;
    }
  }
  data::RIPOSERV(todo, saved);
  // Rounding to cents drops the residue of adding binary fractions.
  return rt::Round(total, 2);
}

}  // namespace duedates
