// The bank-receipt selection (the logic of the dialog RIBA): which due dates
// a flow may take, copied into the work table S_RIBA, and the total of the
// rows the user ticks.
//
// Contract:
// - FillWorkTable empties the work table's rows of an earlier selection only
//   through the caller (EmptyWorkTable); it appends one row per due date
//   selected, in the order of the selection, and leaves the due-date table
//   with the record, order, scope and filter it had.
// - A new flow (or the payable side) takes the open due dates (OK "A") of
//   category "Ri.Ba." whose due date lies in the period, both days included;
//   mode "R" those of the receivable side with a presentation number and no
//   outcome of that presentation (an unpaid receipt presented again keeps
//   its older outcome number: OutcomeOfPresentation); mode "E" those of the dialog's side at the bank
//   (duedates::AtTheBank); "P" and "N" those of the dialog's side that are
//   not, whatever their state letter says, nor in a presentation flow the
//   register recalled and has not deleted yet. A due date the new year's
//   creation carried into another year's agenda is offered only when the
//   record that stands for the instalment there (duedates::StandingOf) is
//   one the selection would offer too. A stored flow
//   takes every due date that carries its number in the field of its mode.
// - In mode "P" a row whose state is blank is ticked at once.
// - ReselectWorkTable fills the work table afresh, as the due dates stand
//   now; a row keeps its tick only when its due date was ticked before and
//   has not changed (amount, due date, subject), so that nothing the clerk
//   did not see as it is now goes into a flow.
#ifndef ZUBO_RIBA_SELECTION_H_
#define ZUBO_RIBA_SELECTION_H_

#include <string>
#include <string_view>

#include "platform/db/dbserver.h"
#include "platform/rt/date.h"
#include "riba/ribafl.h"

namespace riba {

struct SelectionParams {
  rt::Date from;
  rt::Date to;
  bool paga = false;       // payable side
  std::string mode = "P";  // "P", "R", "E", or "N" on the payable side
  std::string storedFlow;  // a stored flow's number; empty for a new flow
};

// Appends the rows; returns the total of the rows ticked at once.
double FillWorkTable(db::DbServer& todo, S_RIBA& work, const SelectionParams& params);

// Why the due date `todo` stands on is not one a new selection of `mode` on
// side `paga` offers ("" when it is): removed, settled, no longer a bank
// receipt of that side, already in the flow that keeps it from the mode, or
// (a presentation) asking nothing or less.
std::string NotOffered(const db::DbServer& todo, std::string_view mode, bool paga);

// The due dates a new selection would offer that fall before its period:
// how many, and the earliest one's date.
struct EarlierDueDates {
  int count = 0;
  rt::Date first;
};
// Counted for a new flow (or the payable side); a stored flow has none.
EarlierDueDates CountEarlier(db::DbServer& todo, const SelectionParams& params);
// The words that tell the clerk of them; "" when there are none.
std::string EarlierNote(const EarlierDueDates& earlier);

// Replaces the rows of a new flow's selection by the due dates as they
// stand now; returns the total of the rows left ticked.
double ReselectWorkTable(db::DbServer& todo, S_RIBA& work, const SelectionParams& params);

struct TickCount {
  double total = 0;
  bool any = false;
};

// The total of the ticked rows; the work table stays on its row.
TickCount Ritot(S_RIBA& work);

// Writes the tick of the current row: "X" for any character but a blank.
bool SetTick(S_RIBA& work, std::string_view typed);

// The invoice text of a row: its document number, and " del " + its date.
std::string DESF(const S_RIBA& work);

// The dialog's caption word of a mode.
std::string CaptionWord(std::string_view mode, bool paga);

}  // namespace riba

#endif  // ZUBO_RIBA_SELECTION_H_
