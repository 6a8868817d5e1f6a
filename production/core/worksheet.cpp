/*
 * Prices, stores and removes the rows of work sheets, keeping three things in step: the row, the
 * figures booked to its job order and the totals in the sheet's header. RowFiguresOf turns a
 * stored row into a quantity and a cost; a save books the difference between two such readings, a
 * removal books them negated. SaveRow reserves the job order, writes the row, books the change,
 * then lets ApplyOvertime rewrite the operator's rows of that day. A refused booking undoes the
 * write. The totals of the sheet being worked on are left to the caller, through SumSheet and
 * WriteSheetTotals.
 */
#include "production/core/worksheet.h"

#include <algorithm>
#include <memory>
#include <set>
#include <variant>
#include <utility>
#include <vector>

#include "base/msgbox.h"
#include "data/lockr.h"
#include "data/retry_clock.h"
#include "data/record_write.h"
#include "items/core/ore.h"
#include "plant/commpa.h"
#include "plant/commpa_v.h"
#include "plant/upcomm.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "production/core/charges.h"
#include "production/core/job_order.h"
#include "records/npro.h"
#include "records/nprot.h"

namespace production {
namespace {

// Width of both the job order's and the sheet's number in the index keys: the first is padded on
// the right, the second on the left, and a lookup padded otherwise finds nothing.
constexpr int kSheetNumberWidth = 12;
// Must match the 30 characters SaveRow keeps of the operator's name, since ApplyOvertime builds
// its day key from name and date.
constexpr int kOperWidth = 30;
constexpr unsigned kRowLockSeconds = 5;
// Shorter than the wait for a row, because an open sheet keeps its header locked for as long as
// its window shows it; waiting longer would seldom help.
constexpr unsigned kOtherSheetLockSeconds = 1;
// Hours of one operator on one day beyond this count as overtime.
constexpr double kDayHours = 8;
// Bounds how many numbers one save may draw from the counter while it looks for a free one.
constexpr int kMaxCounterSkips = 10000;
constexpr const char* kRowInUse = "La riga dello statino è utilizzata da un altro operatore";
constexpr unsigned kNumberLockSeconds = 10;
constexpr const char* kNumbersInUse = "La numerazione degli statini è utilizzata da un altro operatore";

using Snapshot = std::vector<db::Value>;

// Copies each field's value so that a write can be undone by PutBack. Field positions start at 1,
// the vector at 0. Take it once the record is locked, or the copy may already be out of date.
Snapshot Take(const db::DbServer& t) {
  Snapshot s;
  for (int pos = 1; pos <= t.FieldCount(); ++pos) s.push_back(t.FieldGet(pos));
  return s;
}

// Writes a copy made by Take over the current record, so the object must still stand on that
// record and hold its lock.
void PutBack(db::DbServer& t, const Snapshot& s) {
  for (size_t i = 0; i < s.size(); ++i) t.FieldPut(static_cast<int>(i) + 1, s[i]);
  t.Commit();
}

data::Refusal TooWide(const char* field, const char* label) {
  return {field, std::string("Il valore del campo \"") + label + "\" è troppo grande per l'archivio !"};
}

// A number put into its field, or the refusal naming the field.
bool PutChecked(plant::STDETT& t, const char* name, double value, int decimals, const char* control, const char* label,
                std::optional<data::Refusal>* refusal) {
  if (t.PutNum(name, rt::Round(value, decimals))) return true;
  // Keeps the first refusal: callers chain these puts with || or &&, and the message shown has to
  // name the field that stopped the chain.
  if (!*refusal) *refusal = TooWide(control, label);
  return false;
}

// Description and code come from the stored row, cut to the widths of its fields, so that booking
// and removal build the same key for it.
plant::JobCharge ChargeOf(const plant::STDETT& row, double qty, double cost) {
  return {"A", "", row.COMPROT(), "P", plant::PartCode(row.COMPON()), RowDescription(row), "N°", qty, cost};
}

// The job order's entry of a removed row goes when nothing is left in it
// (no effective and no standard quantity, no effective cost: rows without a
// quantity may still cost); one held elsewhere stays.
void DropEmptyEntry(const plant::JobCharge& c) {
  plant::COMMPA parts;
  const std::string job = plant::JobKey(c.comprot, 20);
  const std::string code = plant::PartCode(c.code);
  // A row with a part code is found by job and code; one without, such as an expense, by job, the
  // letter P and its description padded to 60.
  const bool byCode = !rt::AllTrim(code).empty();
  if (!parts.IsOpen() || !parts.SetOrder(byCode ? "CODICE" : "CODVOCE")) return;
  const std::string key = byCode ? job + rt::PadR(code, 20) : job + "P" + rt::PadR(c.descr, 60);
  if (!parts.Seek(db::Value(key)) || parts.Eof()) return;
  // Compared at the decimals the figures are booked with, so that a binary remainder such as
  // 0.0000001 left by adding and subtracting does not keep an empty entry alive.
  if (rt::Round(parts.QTAE(), 3) != 0 || rt::Round(parts.QTA(), 3) != 0 || rt::Round(parts.COSTOE(), 2) != 0) return;
  data::DeleteRecord(parts);
}

// A change into a job order deleted meanwhile is left out: a row of it may
// still be rewritten or removed (a save into it is refused before).
bool Booked(plant::UpcommResult r) {
  return r == plant::UpcommResult::kBooked || r == plant::UpcommResult::kSkipped || r == plant::UpcommResult::kGone;
}

// The change of a row's figures, booked to its job order; nothing to book
// is a success.
bool BookChange(plant::JobBooking& booking, const plant::STDETT& row, const RowFigures& before,
                const RowFigures& after) {
  // Only the difference is booked: a row going from 3 hours and 60.00 to 3.5 hours and 70.00 books
  // 0.5 and 10.00. Rounding comes before the test against 0, so an unchanged row never touches the
  // job order.
  const double qty = rt::Round(after.qty - before.qty, 3);
  const double cost = rt::Round(after.cost - before.cost, 2);
  if (qty == 0 && cost == 0) return true;
  return Booked(booking.Book(ChargeOf(row, qty, cost)));
}

// The header of a sheet, its lock taken briefly, gets the totals of its rows.
bool RewriteTotals(const std::string& comprot, const std::string& numdoc) {
  // Works on its own header object and returns at the first header with that number. False means
  // that the header was locked elsewhere or its totals could not be written; the caller reports it
  // as a problem and the rows stay as rewritten.
  plant::STATIN header;
  if (!header.IsOpen() || !header.SetOrder("PROT")) return false;
  const std::string key = rt::PadR(rt::AllTrim(comprot), kSheetNumberWidth);
  header.OrderScope(db::DbServer::kTop, db::Value(key));
  header.OrderScope(db::DbServer::kBottom, db::Value(key));
  for (header.GoTop(); !header.Eof(); header.Skip()) {
    // The scope holds all the sheets of the job order, so the sheet's number is compared here,
    // padding included.
    if (header.NUMDOC() != numdoc) continue;
    if (!data::LOCKR(header, kOtherSheetLockSeconds)) return false;
    const bool ok = !WriteSheetTotals(header, SumSheet(comprot, numdoc));
    data::UNLOCKR(header);
    return ok;
  }
  return true;  // no header: no totals to keep
}

std::string SheetName(const plant::STDETT& row) {
  return "statino n° " + rt::AllTrim(row.NUMDOC()) + " della commessa " + rt::AllTrim(row.COMPROT());
}

// The overtime of one row of the day, its lock held by the caller,
// rewritten and booked to its job order; the problem told otherwise.
std::optional<std::string> RewriteOvertime(plant::STDETT& day, uint32_t recno, double hours, double cost) {
  if (!day.GoTo(recno) || day.Eof() || day.Deleted()) return std::string("una riga non più presente");
  // Compared at the two decimals the fields keep: a row whose overtime stays the same is neither
  // written nor booked again.
  if (rt::Round(day.ORESTRA(), 2) == rt::Round(hours, 2) && rt::Round(day.COSTO_S(), 2) == rt::Round(cost, 2)) {
    return std::nullopt;
  }
  // Both copies are taken before the first put: the snapshot to undo the write, the figures to
  // book the difference.
  const Snapshot before = Take(day);
  const RowFigures was = RowFiguresOf(day);
  std::optional<data::Refusal> refusal;
  if (!PutChecked(day, "ORESTRA", hours, 2, "CB_ADD", "Ore di straordinario", &refusal) ||
      !PutChecked(day, "COSTO_S", cost, 2, "CB_ADD", "Costo dello straordinario", &refusal) || !day.Commit()) {
    PutBack(day, before);
    return SheetName(day) + ": " + (refusal ? refusal->message : std::string("scrittura non riuscita"));
  }
  // The booking belongs to this one row and ends with the call, so a job order is not kept
  // reserved while the other rows of the day are worked on.
  plant::JobBooking booking;
  if (!BookChange(booking, day, was, RowFiguresOf(day))) {
    PutBack(day, before);
    return SheetName(day) + ": " + plant::kJobOrderInUse;
  }
  return std::nullopt;
}

// DayRows fills the first five fields by position, so their order here matters. A share and cost
// left at 0 are written too, which clears the overtime of a row that gets none.
struct DayRow {
  uint32_t recno;
  double hours;
  // Its hours still count towards the day, but its own overtime is not rewritten.
  bool keep;  // an expense row or a row of the overtime charge
  std::string comprot, numdoc;
  double share = 0, cost = 0;
};

// The operator's rows of the day as they stand now.
std::vector<DayRow> DayRows(plant::STDETT& day) {
  // Moves the object through the scope its caller has set, and leaves it at the end; callers go
  // back to a row by its record number.
  std::vector<DayRow> rows;
  for (day.GoTop(); !day.Eof(); day.Skip()) {
    if (day.Deleted()) continue;
    rows.push_back({day.RecNo(), RowHours(day.ORE()),
                    !rt::AllTrim(day.SPESE()).empty() || IsOvertimeCharge(day.ADDIZ()), day.COMPROT(), day.NUMDOC()});
  }
  return rows;
}

double DayHours(const std::vector<DayRow>& rows) {
  double h = 0;
  for (const DayRow& r : rows) h += r.hours;
  return h;
}

// Each row's share of the overtime hours and cost, in cents that add up: the
// shares of the spread rows are rounded one by one and what the rounding
// left goes to the longest of them, so the job orders get the whole amount.
void Spread(std::vector<DayRow>& rows, uint32_t saved, bool spread, double overtime, double cost) {
  // With 10 hours in the day, 2 of them on a kept row, the other rows share 8/10 of the overtime:
  // of 2 hours they get 1.6. Without spreading, the saved row takes it all.
  const double dayHours = DayHours(rows);
  DayRow* longest = nullptr;
  double spreadHours = 0;
  for (DayRow& r : rows) {
    if (r.keep || (!spread && r.recno != saved)) continue;
    spreadHours += r.hours;
    // Strictly greater, so among rows of equal length the first one takes the rounding remainder.
    if (longest == nullptr || r.hours > longest->hours) longest = &r;
  }
  // Also keeps the divisions below from a zero: with no row to charge, or no hours, the shares
  // stay at 0.
  if (longest == nullptr || dayHours <= 0) return;
  const double part = spread ? spreadHours / dayHours : 1;
  double givenHours = 0, givenCost = 0;
  for (DayRow& r : rows) {
    if (r.keep || (!spread && r.recno != saved)) continue;
    r.share = rt::Round(overtime * r.hours / spreadHours * part, 2);
    r.cost = rt::Round(cost * r.hours / spreadHours * part, 2);
    givenHours += r.share;
    givenCost += r.cost;
  }
  // Three rows of 3 hours make a day of 9 with 1 hour of overtime: each gets 0.33, together 0.99,
  // and the first is raised to 0.34 so that the sum is 1.00 again.
  longest->share = rt::Round(longest->share + rt::Round(overtime * part, 2) - givenHours, 2);
  longest->cost = rt::Round(longest->cost + rt::Round(cost * part, 2) - givenCost, 2);
}

// The question is asked on the rows of the day as they were; the spread
// works on the rows there when the answer comes, each locked first, so a
// row removed meanwhile is neither rewritten nor charged and the day's
// overtime is counted again from the rows left.
std::vector<std::string> ApplyOvertime(uint32_t saved, const std::string& oper, const rt::Date& date,
                                       double operatorHours, double percent, double standardCost,
                                       const AskOvertime& ask, const std::string& comprot,
                                       const std::string& numdoc) {
  // Collects problems instead of failing: the row that led here is already saved and booked, so
  // whatever cannot be rewritten is told to the user and the rest goes on.
  std::vector<std::string> problems;
  plant::STDETT day;
  if (!day.IsOpen() || !day.SetOrder("OPERD")) return problems;
  // Operator and date together pick the day's rows across all sheets and job orders, not only
  // those of the sheet being edited.
  const std::string key = rt::PadR(oper, kOperWidth) + rt::DTOS(date);
  day.OrderScope(db::DbServer::kTop, db::Value(key));
  day.OrderScope(db::DbServer::kBottom, db::Value(key));
  // Counted without any lock, so that nobody is kept waiting while the question is on the screen.
  const double askedHours = DayHours(DayRows(day));
  // Rounding to six decimals keeps a sum of fractions that lands a hair above 8 from counting as
  // overtime.
  if (rt::Round(askedHours, 6) <= kDayHours || !ask) return problems;
  const OvertimeChoice choice = ask(date, rt::RTrim(oper), askedHours);
  if (!choice.charge) return problems;
  if (!data::LOCKMR(day, kRowLockSeconds)) {
    problems.push_back("straordinario del giorno " + rt::DTOC(date) + " di " + rt::RTrim(oper) +
                       " non ripartito: righe utilizzate da un altro operatore");
    return problems;
  }
  // Read again now that the locks are held, since the rows may have changed while the user was
  // answering.
  std::vector<DayRow> rows = DayRows(day);
  // A row added after the locks were taken books its own overtime when saved.
  std::erase_if(rows, [&day](const DayRow& r) { return !day.IsLocked(r.recno); });
  const double dayHours = DayHours(rows);
  // Rows removed during the question can bring the day back to 8 hours or less; overtime is then 0
  // and the loop below clears it from the rows.
  const double overtime = std::max(0.0, dayHours - kDayHours);
  // With 1 operator hour, 25 percent, a standard cost of 20 and 2 hours of overtime, the cost to
  // share is 1 * 25 / 100 * 20 * 2 = 10.
  Spread(rows, saved, choice.spread, overtime, operatorHours * percent / 100 * standardCost * overtime);
  // A set, so that a sheet with several rows in the day has its totals rewritten once, after all
  // its rows are done. The saved row's own sheet stays out: its totals are the caller's.
  std::set<std::pair<std::string, std::string>> sheets;
  for (const DayRow& r : rows) {
    if (r.keep) continue;
    if (auto problem = RewriteOvertime(day, r.recno, r.share, r.cost)) {
      problems.push_back(*problem);
    } else if (rt::AllTrim(r.comprot) != rt::AllTrim(comprot) || r.numdoc != numdoc) {
      sheets.insert({r.comprot, r.numdoc});
    }
  }
  data::UNLOCKR(day);
  for (const auto& [c, n] : sheets) {
    if (!RewriteTotals(c, n)) {
      problems.push_back("statino n° " + rt::AllTrim(n) + " della commessa " + rt::AllTrim(c) +
                         ": totali non aggiornati (statino aperto da un altro operatore)");
    }
  }
  return problems;
}

}  // namespace

// The entry shown for "no choice" is stored as an empty text, so the tests for a missing operator
// or charge only have to look for empty.
std::string StoredChoice(std::string_view shown) {
  return rt::AllTrim(shown) == rt::AllTrim(kNoChoice) ? std::string() : rt::AllTrim(shown);
}

// Builds the fixed layout that SumSheet cuts apart again: hours right-aligned in 9 places, a
// colon, two digits of minutes. Hours 7 and minutes 5 give eight spaces and then 7:05. A time
// worth nothing is stored as empty text, not as 0:00.
std::string RowTimeText(std::string_view hoursText, std::string_view minutesText) {
  const std::string hours = rt::AllTrim(hoursText).empty() ? "0" : rt::AllTrim(hoursText);
  const std::string minutes = rt::PadL(rt::AllTrim(minutesText).empty() ? "0" : rt::AllTrim(minutesText), 2, "0");
  const std::string text = rt::PadL(hours, 9) + ":" + rt::Right(minutes, 2);
  return items::ORE2DECI(text) == 0 ? std::string() : text;
}

double RowHours(std::string_view ore) { return rt::AllTrim(ore).empty() ? 0 : items::ORE2DECI(ore); }

namespace {

// These three readers take a field by name, so that the pricing below works on any table object. A
// value of another type reads as empty, 0 or false instead of throwing.
std::string TextOf(const db::DbServer& row, const char* field) {
  const db::Value v = row.FieldGet(field);
  const auto* s = std::get_if<std::string>(&v);
  return s != nullptr ? *s : std::string();
}
double NumOf(const db::DbServer& row, const char* field) {
  const db::Value v = row.FieldGet(field);
  const auto* d = std::get_if<double>(&v);
  return d != nullptr ? *d : 0;
}
bool FlagOf(const db::DbServer& row, const char* field) {
  const db::Value v = row.FieldGet(field);
  const auto* b = std::get_if<bool>(&v);
  return b != nullptr && *b;
}

}  // namespace

// True for an expense, and for a step that has neither the H flag nor a time. It decides which
// formula RowFiguresOf uses and whether the row adds to the sheet's standard hours.
bool CountsByQuantity(const db::DbServer& row) {
  return !rt::AllTrim(TextOf(row, "SPESE")).empty() || (!FlagOf(row, "H") && RowHours(TextOf(row, "ORE")) == 0);
}

// The one place where a stored row gets its figures; booking, removal and sheet totals all go
// through it, so a change here would also alter what is taken off for rows booked earlier.
RowFigures RowFiguresOf(const db::DbServer& row) {
  RowFigures f;
  const double orest = NumOf(row, "OREST");
  const double costo = NumOf(row, "COSTO");
  if (CountsByQuantity(row)) {
    const double qta = NumOf(row, "QTA");
    f.qty = rt::Round(qta, 3);
    // COSTO is a cost per unit of OREST, hence the double product: quantity 2, OREST 1.5 and COSTO
    // 20 give 60.00, to which the charge is added.
    f.cost = rt::Round(rt::Round(qta * orest * costo, 2) + NumOf(row, "COSTO_A"), 2);
  } else {
    // As the editor prices it: a quantity, where the step takes one,
    // replaces the time.
    const double qta = NumOf(row, "QTA");
    // A time of 2.5 hours with OREST 1.2 gives 3 standard hours, and at a COSTO of 20 costs 60.00
    // before overtime and charge.
    const double standard = (rt::Round(qta, 3) != 0 ? qta : RowHours(TextOf(row, "ORE"))) * orest;
    f.qty = rt::Round(standard, 3);
    f.cost = rt::Round(rt::Round(standard * costo, 2) + NumOf(row, "COSTO_S") + NumOf(row, "COSTO_A"), 2);
  }
  return f;
}

std::string RowDescription(const plant::STDETT& row) {
  return rt::AllTrim(row.SPESE()).empty() ? rt::RTrim(row.LAVORAZ()) : rt::RTrim(row.SPESE());
}

namespace {

// The nodes of a job order in step order: its steps only, or all of them.
void ScopeNodes(plant::COMMPA_V& nodes, std::string_view comprot, bool stepsOnly) {
  nodes.SetOrder("TORDPROP");
  const std::string key = plant::JobKey(comprot, 20) + (stepsOnly ? "P" : "");
  nodes.OrderScope(db::DbServer::kTop, db::Value(key));
  nodes.OrderScope(db::DbServer::kBottom, db::Value(key));
}

}  // namespace

std::vector<std::string> WorkObjects(std::string_view comprot, bool all) {
  std::vector<std::string> out;
  plant::COMMPA_V nodes({}, true, true);
  if (!nodes.IsOpen()) return out;
  ScopeNodes(nodes, comprot, !all);
  if (!all) {
    for (nodes.GoTop(); !nodes.Eof(); nodes.Skip()) {
      const std::string object = rt::RTrim(nodes.OGGETTO());
      // Compares with the last entry only, so it relies on the steps of one object standing next
      // to each other in the index order.
      if (out.empty() || out.back() != object) out.push_back(object);
    }
    return out;
  }
  // Done in two passes: the first collects the nodes that are not steps, each with its parent's
  // number in the first 20 characters, the second puts the parent's description in place of that
  // number.
  std::vector<std::string> work;
  for (nodes.GoTop(); !nodes.Eof(); nodes.Skip()) {
    if (nodes.TIPO() == "P") continue;
    const std::string parent = rt::PadR(nodes.PROPRI(), 20);
    // A parent number of 0 marks a node without a parent; it shows its own code before the
    // description instead of a parent in brackets.
    const std::string prefix = rt::Val(parent) == 0 ? rt::AllTrim(nodes.COMPON()) + " => " : std::string();
    const std::string entry = parent + prefix + rt::RTrim(nodes.DESCRIZ());
    if (std::find(work.begin(), work.end(), entry) == work.end()) work.push_back(entry);
  }
  plant::COMMPA_V parents({}, true, true);
  parents.SetOrder("IDENTI");
  for (const std::string& entry : work) {
    const std::string id = rt::Left(entry, 12);
    if (rt::Val(id) == 0) {
      // An entry whose parent cannot be found goes into neither branch and is left out of the
      // list.
      out.push_back(rt::SubStr(entry, 13));
    } else if (parents.Seek(db::Value(plant::JobKey(comprot, 20) + id)) && !parents.Eof() &&
               rt::Left(parents.IDENTI(), 12) == id) {
      out.push_back("[" + rt::RTrim(parents.DESCRIZ()) + "] " + rt::SubStr(entry, 13));
    }
  }
  return out;
}

std::vector<std::string> WorkSteps(std::string_view comprot, std::string_view object) {
  std::vector<std::string> out;
  plant::COMMPA_V nodes({}, true, true);
  if (!nodes.IsOpen()) return out;
  ScopeNodes(nodes, comprot, true);
  // Only the last 60 characters are compared, so that an entry may carry a prefix before the
  // object's own text. An empty object lists all the steps of the job order.
  const std::string wanted = rt::RTrim(rt::Right(object, 60));
  for (nodes.GoTop(); !nodes.Eof(); nodes.Skip()) {
    if (object.empty() || rt::RTrim(nodes.OGGETTO()) == wanted) out.push_back(rt::RTrim(nodes.DESCRIZ()));
  }
  return out;
}

// Minutes are carried here: 8 whole hours and 80 minutes show as 9:20.
std::string SheetTotals::TimeText() const {
  const long hours = wholeHours + minutes / 60;
  return std::to_string(hours) + ":" + rt::PadL(std::to_string(minutes % 60), 2, "0");
}

std::string SheetTotals::CostText() const { return rt::FormatFixed(cost, 2); }

SheetTotals SumSheet(std::string_view comprot, std::string_view numdoc) {
  SheetTotals t;
  plant::STDETT rows({}, true, true);
  if (!rows.IsOpen() || !rows.SetOrder("DOC")) return t;
  // The sheet's number must arrive already aligned to the right, as it is stored; the padding here
  // only fills up a shorter text.
  const std::string key = rt::PadR(rt::AllTrim(comprot), kSheetNumberWidth) + rt::PadR(numdoc, kSheetNumberWidth);
  rows.OrderScope(db::DbServer::kTop, db::Value(key));
  rows.OrderScope(db::DbServer::kBottom, db::Value(key));
  for (rows.GoTop(); !rows.Eof(); rows.Skip()) {
    t.anyRow = true;
    const std::string ore = rows.ORE();
    // Hours and minutes are added up apart as whole numbers, from the places RowTimeText gives
    // them, so that no fraction is lost on long sheets.
    t.wholeHours += static_cast<long>(rt::Val(rt::SubStr(ore, 1, 9)));
    t.minutes += static_cast<long>(rt::Val(rt::SubStr(ore, 11, 2)));
    // Rows counted by quantity add their cost but no hours, as their quantity is not a time.
    if (!CountsByQuantity(rows)) t.standardHours += RowFiguresOf(rows).qty;
    t.cost += RowFiguresOf(rows).cost;
  }
  t.standardHours = rt::Round(t.standardHours, 3);
  t.cost = rt::Round(t.cost, 2);
  return t;
}

// The caller holds the header's lock. Returns nothing on success; otherwise the header has been
// put back as it was and the refusal names the total that did not go in.
std::optional<data::Refusal> WriteSheetTotals(plant::STATIN& header, const SheetTotals& totals) {
  const Snapshot before = Take(header);
  std::optional<data::Refusal> refusal;
  if (!header.ORE(rt::Round(totals.standardHours, 2))) {
    refusal = data::Refusal{"TOTORE", "Il totale delle ore standard dello statino è troppo grande per l'archivio !"};
  } else if (!header.COSTO(totals.cost)) {
    refusal = data::Refusal{"TOTCOSTO", "Il costo totale dello statino è troppo grande per l'archivio !"};
  } else if (!header.Commit()) {
    refusal = data::Refusal{"TOTCOSTO", "Impossibile scrivere i totali dello statino."};
  }
  if (refusal) PutBack(header, before);
  return refusal;
}

namespace {

// A sheet number is looked up and its header appended under one lock that
// every workstation takes, so that two of them never store the same number:
// the lock of the sheet counter's record. Not the header table's file lock:
// an open sheet holds its header's record lock for as long as its window
// shows it, and the file lock would refuse every new sheet meanwhile. A
// folder without the counter's record falls back on that file lock, taken
// by the object that appends (no other object may append under it).
class SheetNumberLock {
 public:
  // Refers to the object that will append, which must outlive the lock. The destructor releases,
  // so the early returns of SaveNewSheet need no release of their own.
  explicit SheetNumberLock(plant::STATIN& headers) : headers_(headers) {}
  ~SheetNumberLock() { Release(); }
  SheetNumberLock(const SheetNumberLock&) = delete;
  SheetNumberLock& operator=(const SheetNumberLock&) = delete;

  bool Take() {
    const int record = documents::CounterRecord(kSheetCounter);
    counter_ = std::make_unique<documents::NPRO>();
    if (counter_->IsOpen() && record >= 1 && static_cast<uint32_t>(record) <= counter_->LastRec() &&
        counter_->GoTo(static_cast<uint32_t>(record)) && !counter_->Eof()) {
      // On failure the counter's record stays open, because Refused uses it to build its message.
      return data::LOCKR(*counter_, kNumberLockSeconds);
    }
    counter_.reset();
    fileLocked_ = data::RetryFor(kNumberLockSeconds, [this] { return headers_.FLock(); });
    return fileLocked_;
  }
  // False when a write the locks held back failed.
  bool Release() {
    bool written = !counter_ || data::UNLOCKR(*counter_);
    counter_.reset();
    if (fileLocked_) written = headers_.Unlock() && written;
    fileLocked_ = false;
    return written;
  }
  // To be asked before Release, which closes the counter's record and leaves only the general
  // text.
  data::Refusal Refused() const {
    const std::string text = counter_ ? data::InUseMessage(kNumbersInUse, *counter_) : std::string(kNumbersInUse);
    return data::Refusal{"CNUMDOC", text + ",\rriprovare più tardi."};
  }

 private:
  plant::STATIN& headers_;
  std::unique_ptr<documents::NPRO> counter_;
  bool fileLocked_ = false;
};

}  // namespace

SheetSaveResult SaveNewSheet(plant::STATIN& table, const SheetHeader& h) {
  SheetSaveResult out;
  const std::string respon = rt::AllTrim(h.respon);
  if (respon.empty()) {
    out.result = SheetSave::kRefused;
    out.refusal = data::Refusal{"CRESP", kResponsibleMissing};
    return out;
  }
  // The job order is held until the header is stored: deleted meanwhile,
  // it gets no sheet (and the counter gives no number for it).
  plant::JobBooking job;
  switch (job.Hold(h.comprot)) {
    case plant::UpcommResult::kBooked:
    case plant::UpcommResult::kSkipped:
      break;
    case plant::UpcommResult::kGone:
      out.result = SheetSave::kRefused;
      out.refusal = data::Refusal{"CNUMDOC", kJobOrderGone};
      return out;
    case plant::UpcommResult::kLocked:
      out.result = SheetSave::kRefused;
      out.refusal = data::Refusal{"CNUMDOC", plant::kJobOrderInUse};
      return out;
    default:
      return out;
  }
  // Numbers are looked up through a second object, so that the caller's table is not moved by the
  // searches.
  plant::STATIN numbers({}, true, true);
  if (!numbers.IsOpen() || !numbers.SetOrder("DOC")) return out;
  const auto used = [&numbers](const std::string& n) { return numbers.Seek(db::Value(n)) && !numbers.Eof(); };
  const std::string typed = rt::AllTrim(h.number);
  std::optional<std::string> counted;
  SheetNumberLock lock(table);
  if (!typed.empty()) {
    if (typed.size() > kSheetNumberWidth) {
      out.result = SheetSave::kRefused;
      out.refusal = data::Refusal{"CNUMDOC", "Il campo \"Statino n°\" accetta al massimo 12 caratteri !"};
      return out;
    }
    // Aligned to the right like the counter's numbers, so that a typed 45 and a counted 45 are the
    // same key.
    out.numdoc = rt::PadL(typed, kSheetNumberWidth);
    // A first look without the lock refuses a known duplicate at once, without waiting for other
    // workstations.
    if (used(out.numdoc)) {
      out.result = SheetSave::kRefused;
      out.refusal = data::Refusal{"CNUMDOC", "Lo statino n° " + typed + " esiste già !"};
      return out;
    }
    if (!lock.Take()) {
      out.result = SheetSave::kRefused;
      out.refusal = lock.Refused();
      return out;
    }
    // Looked up again under the lock: another workstation may have stored
    // the same number since.
    if (used(out.numdoc)) {
      out.result = SheetSave::kRefused;
      out.refusal = data::Refusal{"CNUMDOC", "Lo statino n° " + typed + " esiste già !"};
      return out;
    }
  } else {
    for (int i = 0; i < kMaxCounterSkips; ++i) {
      // The counter takes its own record's lock: ours is given up first.
      lock.Release();
      // Each turn draws a new number, skips it if a sheet already has it, and only then takes the
      // lock and looks again; the loop is left with the lock still held for the append.
      counted = documents::NPROT(kSheetCounter);
      if (!counted) {
        out.result = SheetSave::kNoNumber;
        return out;
      }
      out.numdoc = rt::PadL(rt::AllTrim(*counted), kSheetNumberWidth);
      if (used(out.numdoc)) continue;
      if (!lock.Take()) {
        // The number drawn is passed back to the counter, as no sheet will be stored with it.
        documents::NPROT(kSheetCounter, *counted);
        out.result = SheetSave::kRefused;
        out.refusal = lock.Refused();
        return out;
      }
      // A number typed elsewhere meanwhile sends the counter on.
      if (!used(out.numdoc)) break;
    }
  }
  const rt::Date date = h.date.IsEmpty() ? rt::Date::Today() : h.date;
  const data::WriteResult written = data::AppendRecord(table, [&](db::DbServer&) {
    return table.COMPROT(rt::PadR(rt::AllTrim(h.comprot), kSheetNumberWidth)) && table.NUMDOC(out.numdoc) &&
           table.RESPON(rt::Left(respon, 30)) && table.DATAPROT(date) && table.ORE(0) && table.COSTO(0);
  });
  // Released before the result is judged, because a write held back by the lock may fail only now;
  // the sheet counts as written only if both steps succeed.
  const bool released = lock.Release();
  if (written != data::WriteResult::kWritten) {
    // Only when the append itself failed: after a failed release the header was already appended
    // with this number, so it is not passed back.
    if (counted) documents::NPROT(kSheetCounter, *counted);
    out.result = SheetSave::kFailed;
    return out;
  }
  if (!released) {
    out.result = SheetSave::kFailed;
    return out;
  }
  out.recno = table.RecNo();
  out.result = SheetSave::kWritten;
  return out;
}

// Prices an entry before it is stored. With 2 hours, corest 1.5, s 20 and a charge of 25 percent
// on 1 operator hour, the charge is 10, the total hours 3 + 10/20 = 3.5 and the total cost 60 + 10
// = 70.
std::optional<RowCosting> CALCTLAV(const RowEntry& e, double s) {
  RowCosting c;
  c.work = rt::Round(e.qta, 3) == 0 ? RowHours(RowTimeText(e.hoursText, e.minutesText)) : e.qta;
  if (StoredChoice(e.charge).empty()) {
    c.chargeCost = 0;
  } else if (e.perc) {
    c.chargeCost = c.work * e.operatorHours * e.chargeValue / 100 * s;
  } else {
    c.chargeCost = e.chargeValue;
  }
  const double extra = c.chargeCost + e.overtimeCost;
  // Extra cost is turned into hours by dividing by s, so with s at 0 there is no answer unless the
  // extra is 0 as well.
  if (s == 0 && rt::Round(extra, 2) != 0) return std::nullopt;
  c.totalHours = c.work * e.corest + (s == 0 ? 0 : extra / s);
  c.totalCost = c.work * e.corest * s + extra;
  return c;
}

// Returns the first thing missing from a step; expenses and entries without a step pass. SaveRow
// does not call it, so whoever saves has to ask first.
std::optional<data::Refusal> MissingWork(const RowEntry& e) {
  if (!e.step || rt::AllTrim(e.stepText).empty()) return std::nullopt;
  // An operator is required only when the step has the H flag and neither macch nor uten is
  // chosen.
  const bool byHand = StoredChoice(e.macch).empty() && StoredChoice(e.uten).empty();
  if (e.h && byHand && StoredChoice(e.oper).empty()) {
    return data::Refusal{"CB_OPERATORE", "Indicare l'operatore della lavorazione !"};
  }
  const bool worked = rt::Round(e.qta, 3) != 0 || RowHours(RowTimeText(e.hoursText, e.minutesText)) != 0;
  if (worked) return std::nullopt;
  if (e.h) return data::Refusal{"CORE", "Indicare il \"Tempo impiegato\" della lavorazione !"};
  return data::Refusal{"CQTA", "Indicare la \"Q.tà\" della lavorazione !"};
}

RowSaveResult SaveRow(plant::STDETT& rows, const RowEntry& e, double s, double percent, const AskOvertime& ask) {
  RowSaveResult out;
  const auto refuse = [&out](std::string field, std::string message) {
    out.result = RowSave::kRefused;
    out.refusal = data::Refusal{std::move(field), std::move(message)};
    return out;
  };
  const bool step = e.step;
  if ((step ? rt::AllTrim(e.stepText) : rt::AllTrim(e.expense)).empty()) {
    return refuse(step ? "CBLAVORAZIONE" : "CSPESE", kNoStepNorExpense);
  }
  // Tested at the three decimals OREST is stored with: 0.0004 would become 0 there, and the unit
  // cost written below is divided by that rounded value.
  if (rt::Round(e.corest, 3) == 0) {
    return step ? refuse("COREST", "Il campo \"Ore standard\" non può essere 0 !")
                : refuse("CCOSTO", "Il campo \"€\" (costo della spesa) non può essere 0 !");
  }
  const std::optional<RowCosting> costing = CALCTLAV(e, s);
  if (!costing) return refuse("CB_ADD", kNoStandardCost);
  // An expense gets neither time nor charge, whatever the entry still holds, and so is counted by
  // quantity.
  const std::string time = step ? RowTimeText(e.hoursText, e.minutesText) : std::string();
  const double hours = RowHours(time);
  const std::string charge = step ? StoredChoice(e.charge) : std::string();
  const bool overtimeCharge = IsOvertimeCharge(charge);

  std::optional<data::Refusal> refusal;
  // Shared by the append and the rewrite. It reports failure by its return value and leaves the
  // reason, if a number did not fit, in refusal.
  const auto fill = [&](db::DbServer&) {
    const bool texts =
        rows.NUMDOC(e.numdoc) && rows.DATAPROT(e.date) &&
        rows.COMPROT(rt::PadR(rt::AllTrim(e.comprot), kSheetNumberWidth)) && rows.OGGETTO(rt::Left(e.object, 60)) &&
        rows.LAVORAZ(step ? rt::Left(e.stepText, 60) : std::string()) &&
        rows.COMPON(step ? plant::PartCode(e.compon) : std::string()) &&
        rows.OPER(rt::Left(StoredChoice(e.oper), 30)) &&
        rows.MACCH(step ? rt::Left(StoredChoice(e.macch), 30) : std::string()) &&
        rows.UTEN(step ? rt::Left(StoredChoice(e.uten), 30) : std::string()) &&
        rows.SPESE(step ? std::string() : rt::Left(e.expense, 30)) && rows.ORE(time) && rows.AUTOC(e.autoc) &&
        rows.H(e.h) && rows.ADDIZ(rt::Left(charge, 25)) && rows.PERC(!charge.empty() && e.perc);
    if (!texts) return false;
    if (!PutChecked(rows, "QTA", e.qta, 2, "CQTA", "Q.tà", &refusal) ||
        !PutChecked(rows, "OREST", e.corest, 3, "COREST", "Ore standard", &refusal) ||
        !PutChecked(rows, "COSTO", e.ccosto / rt::Round(e.corest, 3), 2, "CCOSTO", "€", &refusal) ||
        !PutChecked(rows, "ADDC", charge.empty() ? 0 : e.chargeValue, 2, "CB_ADD", "Addizionale", &refusal) ||
        !PutChecked(rows, "OREOP", e.operatorHours, 2, "CB_OPERATORE", "Ore standard dell'operatore", &refusal) ||
        !PutChecked(rows, "COSTO_B", e.operatorHours * s, 2, "CB_OPERATORE", "Costo orario dell'operatore",
                    &refusal)) {
      return false;
    }
    // An overtime charge is kept in COSTO_S with COSTO_A at 0; RowFiguresOf adds both, so filling
    // the two would count it twice.
    if (overtimeCharge) {
      return PutChecked(rows, "ORESTRA", hours, 2, "CORE", "Tempo impiegato", &refusal) &&
             PutChecked(rows, "COSTO_S", costing->chargeCost, 2, "CB_ADD", "Costo dello straordinario", &refusal) &&
             PutChecked(rows, "COSTO_A", 0, 2, "CB_ADD", "Costo dell'addizionale", &refusal);
    }
    // A charge other than overtime clears the row's overtime; a new row
    // starts without any.
    if ((!charge.empty() || e.recno == 0) &&
        (!PutChecked(rows, "ORESTRA", 0, 2, "CB_ADD", "Ore di straordinario", &refusal) ||
                            !PutChecked(rows, "COSTO_S", 0, 2, "CB_ADD", "Costo dello straordinario", &refusal))) {
      return false;
    }
    // A rewritten row without a charge keeps the overtime it had; ApplyOvertime may replace it
    // once the row is saved.
    return PutChecked(rows, "COSTO_A", costing->chargeCost, 2, "CB_ADD", "Costo dell'addizionale", &refusal);
  };

  // The job order's records are locked before the row is written, so the
  // booking after the write is not refused by another workstation.
  auto booking = std::make_unique<plant::JobBooking>();
  // Carries no quantity or cost: it only says which entry of the job order is to be reserved.
  const plant::JobCharge target{"A", "", e.comprot, "P", step ? plant::PartCode(e.compon) : std::string(),
                                rt::RTrim(step ? e.stepText : e.expense), "N°", 0, 0};
  const plant::UpcommResult reserved = booking->Reserve(target);
  if (reserved == plant::UpcommResult::kGone) return refuse("SALVA", kJobOrderGone);
  if (!Booked(reserved)) {
    out.result = RowSave::kLocked;
    out.refusal = data::Refusal{"SALVA", plant::kJobOrderInUse};
    return out;
  }

  // Filled in only for an existing row; a new one is compared with the default figures, so that
  // its whole quantity and cost are booked.
  RowFigures before;
  Snapshot snapshot;
  if (e.recno == 0) {
    if (data::AppendRecord(rows, fill) != data::WriteResult::kWritten) {
      if (refusal) return refuse(refusal->field, refusal->message);
      return out;
    }
    out.recno = rows.RecNo();
  } else {
    if (!rows.GoTo(e.recno) || rows.Eof()) return out;
    if (!data::LOCKR(rows, kRowLockSeconds)) {
      out.result = RowSave::kLocked;
      out.refusal = data::Refusal{"SALVA", data::InUseMessage(kRowInUse, rows)};
      return out;
    }
    // Taken under the lock, so the difference booked later starts from what the row holds now and
    // not from what the editor once loaded.
    snapshot = Take(rows);
    before = RowFiguresOf(rows);
    if (!fill(rows) || !rows.Commit()) {
      // A refused number may come after other fields were already changed, so the whole record is
      // restored before others can lock it.
      PutBack(rows, snapshot);
      data::UNLOCKR(rows);
      if (refusal) return refuse(refusal->field, refusal->message);
      return out;
    }
    out.recno = e.recno;
  }
  rows.GoTo(out.recno);
  // The new figures are read back from the record, as rounded by its fields, so that a later
  // change or removal starts from exactly what was booked.
  if (!BookChange(*booking, rows, before, RowFiguresOf(rows))) {
    if (e.recno == 0) {
      data::DeleteRecord(rows);
    } else {
      PutBack(rows, snapshot);
    }
    data::UNLOCKR(rows);
    out.result = RowSave::kLocked;
    out.refusal = data::Refusal{"SALVA", plant::kJobOrderInUse};
    return out;
  }
  // Must come before the overtime step, which locks the day's rows, this one among them, through
  // an object of its own.
  data::UNLOCKR(rows);
  // The overtime rule books other rows of other job orders: this row's
  // reservation (perhaps the whole parts table) is given up first.
  booking.reset();

  const std::string oper = StoredChoice(e.oper);
  // A row charged as overtime already carries its own and starts no sharing; nor does an expense
  // or a row without operator or time.
  if (step && !oper.empty() && hours > 0 && !overtimeCharge) {
    out.overtimeProblems = ApplyOvertime(out.recno, oper, e.date, e.operatorHours, percent, s, ask, e.comprot,
                                         rt::PadL(rt::AllTrim(e.numdoc), kSheetNumberWidth));
  }
  // Leaves the caller's object on the saved row.
  rows.GoTo(out.recno);
  out.result = RowSave::kSaved;
  return out;
}

// Reserves the job order, deletes the row, then books its figures with the sign turned. The user
// is warned here when a lock is refused, while kFailed comes back without a message.
RowRemove RemoveRow(plant::STDETT& rows, uint32_t recno) {
  if (recno == 0 || !rows.GoTo(recno) || rows.Eof() || rows.Deleted()) return RowRemove::kFailed;
  if (!data::LOCKR(rows, kRowLockSeconds)) {
    shell::WARNING(data::InUseMessage(kRowInUse, rows) + ",\rimpossibile rimuoverla.");
    return RowRemove::kLocked;
  }
  // Figures and charge are read while the row still exists; the booking after the deletion uses
  // these copies.
  const RowFigures figures = RowFiguresOf(rows);
  auto booking = std::make_unique<plant::JobBooking>();
  const plant::JobCharge charge = ChargeOf(rows, -figures.qty, -figures.cost);
  // A row without quantity and cost has nothing in the job order to take off, so it is removed
  // without reserving or booking.
  const bool nothing = figures.qty == 0 && figures.cost == 0;
  if (!nothing && !Booked(booking->Reserve(charge))) {
    data::UNLOCKR(rows);
    shell::WARNING(plant::kJobOrderInUse);
    return RowRemove::kLocked;
  }
  if (!rows.Delete() || !rows.Commit()) {
    data::UNLOCKR(rows);
    return RowRemove::kFailed;
  }
  if (!nothing && !Booked(booking->Book(charge))) {
    // The job order did not take the change, so the deletion is undone while the row is still
    // locked; otherwise its cost would stay booked without a row.
    rows.Recall();
    rows.Commit();
    data::UNLOCKR(rows);
    shell::WARNING(plant::kJobOrderInUse);
    return RowRemove::kLocked;
  }
  data::UNLOCKR(rows);
  // Given up before DropEmptyEntry, which deletes the entry through another object and would find
  // it held.
  booking.reset();
  if (!nothing) DropEmptyEntry(charge);
  return RowRemove::kRemoved;
}

}  // namespace production
