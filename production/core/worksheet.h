// The rules of the work sheets without widgets: a sheet's header (STATIN),
// its rows (STDETT) with their pricing, what each row adds to its job order,
// the sheet's totals, the save and removal of a row and the overtime rule.
//
// Contract:
// - One figure everywhere: what a row adds to its job order (RowFiguresOf)
//   is computed from its stored fields only, by the same rule the sheet's
//   totals use. A save books the difference between the row's figures after
//   and before the write; a removal takes its figures back. So saving and
//   removing a row leaves the job order exactly as it was.
// - A row is written first (new rows whole, data::AppendRecord; existing
//   rows under their lock), then booked (UPCOMM); a refused booking puts the
//   row back as it was. Every field the engine refuses is named.
// - A conversion that would divide by the standard-hour cost or by the
//   standard hours when they are 0 is refused with a message; nothing is
//   written.
// - The overtime rule rewrites ORESTRA and COSTO_S of the operator's rows of
//   the day, each under its own lock, and books each row's difference to its
//   own job order; rows of the charge "STRAORDINARIO" and expense rows are
//   left as they are. The totals of the other sheets touched are rewritten.
// - A sheet's header is stored once, whole, with a number no other header
//   holds; without a number nothing is stored.
#ifndef ZUBO_PRODUCTION_CORE_WORKSHEET_H_
#define ZUBO_PRODUCTION_CORE_WORKSHEET_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/refusal.h"
#include "plant/statin.h"
#include "plant/stdett.h"
#include "platform/rt/date.h"

namespace production {

inline constexpr const char* kSheetCounter = "14";
inline constexpr const char* kNoChoice = "     ----------";
inline constexpr const char* kResponsibleMissing = "Inserire il responsabile della rilevazione";
inline constexpr const char* kNoStepNorExpense = "Inserire una voce di lavorazione o di spesa !";
inline constexpr const char* kNoStandardCost =
    "Il costo dell'ora standard (Preferenze, Produzione) è 0:\rimpossibile convertire il costo in ore standard !";

// "name" or the no-choice entry: the text stored ("" for none).
std::string StoredChoice(std::string_view shown);

// The time text of a row: the hours right-aligned in 9, ":", the minutes in
// 2; empty when the time is 0.
std::string RowTimeText(std::string_view hoursText, std::string_view minutesText);
// Decimal hours of a stored ORE (0 when empty).
double RowHours(std::string_view ore);

// What a row adds to its job order, the figure its editor shows: a row
// counting by quantity (an expense, or a step that is not time-based and has
// no time) its QTA and QTA x OREST x COSTO + COSTO_A; a row counting by time
// its standard hours (N x OREST, 3 decimals) and N x OREST x COSTO + COSTO_S
// + COSTO_A, where N is its QTA when it has one (a step that is not
// time-based: the quantity replaces the time), else its hours.
struct RowFigures {
  double qty = 0;
  double cost = 0;
};
bool CountsByQuantity(const db::DbServer& row);
RowFigures RowFiguresOf(const db::DbServer& row);
// The description a row is booked under: SPESE or LAVORAZ.
std::string RowDescription(const plant::STDETT& row);

// The totals of one sheet's rows.
struct SheetTotals {
  double standardHours = 0;  // hours x OREST
  double cost = 0;
  long wholeHours = 0;
  long minutes = 0;
  bool anyRow = false;
  // "h:mm" of the rows' times: 1:30, 0:45 and 2:50 give "5:05".
  std::string TimeText() const;
  std::string CostText() const;
};
SheetTotals SumSheet(std::string_view comprot, std::string_view numdoc);
// Writes the totals into the current header record (its lock held by the
// caller) and commits; a value too wide is refused naming the field.
std::optional<data::Refusal> WriteSheetTotals(plant::STATIN& header, const SheetTotals& totals);

// A new sheet's header as typed.
struct SheetHeader {
  std::string comprot;
  std::string number;  // typed; empty: the next of counter "14"
  rt::Date date;       // empty: today
  std::string respon;
};
enum class SheetSave { kWritten, kRefused, kNoNumber, kFailed };
struct SheetSaveResult {
  SheetSave result = SheetSave::kFailed;
  std::optional<data::Refusal> refusal;
  uint32_t recno = 0;
  std::string numdoc;  // right-aligned in 12
};
// Appends the header; the table stands on it afterwards (not locked).
SheetSaveResult SaveNewSheet(plant::STATIN& table, const SheetHeader& header);

// A row as the editor holds it.
struct RowEntry {
  uint32_t recno = 0;  // 0: a new row
  std::string comprot;
  std::string numdoc;
  rt::Date date;
  bool step = true;        // a processing step (else an expense)
  std::string object;      // OGGETTO
  std::string stepText;    // LAVORAZ
  std::string expense;     // SPESE
  std::string compon;
  std::string oper, macch, uten;  // as shown (the no-choice entry for none)
  std::string hoursText = "0", minutesText = "00";
  double qta = 0;
  double corest = 1;       // standard hours per hour (or per unit), as shown
  double ccosto = 0;       // cost per hour (or per unit), as shown
  double operatorHours = 1;  // first element of the standard-hours pair
  bool autoc = false;
  bool h = false;
  std::string charge;      // as shown (the no-choice entry for none)
  bool perc = false;
  double chargeValue = 0;
  double overtimeCost = 0; // of a loaded row whose charge is another one
};

// What a step's row still lacks before its editor stores it, or its cost is
// charged nowhere: a step measured in time and worked by hand (no machine or
// tool chosen) needs its operator ("CB_OPERATORE"); every step needs its
// work, the time ("CORE") of a step measured in time, the quantity ("CQTA")
// of a step measured in pieces, which a time also gives. nullopt for an
// expense, and for a row that lacks nothing.
std::optional<data::Refusal> MissingWork(const RowEntry& e);

// The editor's totals (CALCTLAV): work N, charge cost A, CTOTOREST, CTOT.
struct RowCosting {
  double work = 0;
  double chargeCost = 0;
  double totalHours = 0;
  double totalCost = 0;
};
// nullopt when a charge or an overtime cost would be divided by a
// standard-hour cost of 0.
std::optional<RowCosting> CALCTLAV(const RowEntry& e, double standardCost);

// The objects of a job order offered by the row editor: with `all` false
// the objects of its processing steps in step order, a repeat of the one
// just before left out; with `all` true every node that is not a step, a
// top node as its code, " => " and its description, a node below another as
// "[" + the parent's description + "] " + its own (each after characters 13
// to 20 of its parent's identifier, as the list has always shown them).
std::vector<std::string> WorkObjects(std::string_view comprot, bool all);
// The processing steps of the job order whose object is the last 60
// characters of `object` (every step when `object` is empty), in step order.
std::vector<std::string> WorkSteps(std::string_view comprot, std::string_view object);

// The overtime dialog's answer: `charge` false for "Nessuno straordinario".
struct OvertimeChoice {
  bool charge = false;
  bool spread = false;
};
using AskOvertime = std::function<OvertimeChoice(const rt::Date& date, std::string_view oper, double dayHours)>;

enum class RowSave { kSaved, kRefused, kLocked, kFailed };
struct RowSaveResult {
  RowSave result = RowSave::kFailed;
  std::optional<data::Refusal> refusal;  // kRefused and kLocked: what to show
  uint32_t recno = 0;
  std::vector<std::string> overtimeProblems;  // rows the overtime rule could not rewrite
};
// Saves the row into `rows` (its own table object: the window's position is
// never used), books it, then applies the overtime rule through `ask`.
RowSaveResult SaveRow(plant::STDETT& rows, const RowEntry& e, double standardCost, double overtimePercent,
                      const AskOvertime& ask);

enum class RowRemove { kRemoved, kLocked, kFailed };
// Removes row `recno` and takes its figures back from its job order; a
// refused booking deletes nothing. Shows its own warning.
RowRemove RemoveRow(plant::STDETT& rows, uint32_t recno);

}  // namespace production

#endif  // ZUBO_PRODUCTION_CORE_WORKSHEET_H_
