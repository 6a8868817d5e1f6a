/*
 * Selects due dates on the agenda's own open table, sends them to a PDF report or a dBASE file,
 * and puts the table back. Both print functions follow the same path: save the table's state, set
 * order and scope (and a filter for the export), go to the first match, produce the output,
 * restore. The reports and the export writer read from the current record to the end, so GoTop has
 * to come after the selection is set. Restoring sits after all the branches, so an empty selection
 * or a failed output goes through it too.
 */
#include "duedates/reports/agenda_print.h"

#include <filesystem>

#include "base/demoday.h"
#include "base/expfile.h"
#include "base/folders.h"
#include "base/msgbox.h"
#include "data/datatable.h"
#include "data/strufilapp.h"
#include "duedates/reports/prage.h"
#include "duedates/reports/todo_read.h"
#include "pdf/propfile.h"
#include "pdf/run_printers.h"
#include "platform/rt/text.h"

namespace duedates::reports {
namespace {

constexpr std::string_view kNothing = "Non esistono scadenze nel periodo selezionato !";

// What the agenda relies on: its order, its scope (equal bounds), its record.
struct AgendaState {
  int order = 0;
  db::Value top;
  uint32_t recno = 0;
};

// Only the top bound is read, since the agenda keeps both bounds equal; a different bottom bound
// would not survive Restore. The record is passed in because the caller may want another one than
// the table's current record.
AgendaState Save(const db::DbServer& todo, uint32_t recno) {
  AgendaState s;
  s.order = todo.IndexOrd();
  s.top = todo.OrderInfo(db::DbServer::kTop);
  // With no top bound set, an empty string is kept in place of nil, and Restore passes it on as
  // both bounds.
  if (db::IsNil(s.top)) s.top = db::Value(std::string());
  s.recno = recno;
  return s;
}

// The filter goes first and the record is set last, after order and scope, so that no later step
// moves the table off it.
void Restore(db::DbServer& todo, const AgendaState& s) {
  todo.ClearFilter();
  todo.SetOrder(s.order);
  todo.OrderScope(db::DbServer::kTop, s.top);
  todo.OrderScope(db::DbServer::kBottom, s.top);
  // Record 0 stands past the end of the table.
  todo.GoTo(s.recno == 0 ? todo.LastRec() + 1 : s.recno);
}

void Scope(db::DbServer& todo, const std::string& top, const std::string& bottom) {
  todo.OrderScope(db::DbServer::kTop, db::Value(top));
  todo.OrderScope(db::DbServer::kBottom, db::Value(bottom));
}

// The selected due dates into "S_TOD.DBF" of the program folder: the fields
// of the due-date table but its memo.
bool WriteExportFile(db::DbServer& todo, const std::string& path) {
  std::vector<db::FieldSpec> fields;
  for (const db::FieldSpec& f : data::FieldSpecs(*data::FindTable("TODO"))) {
    if (f.type != 'M') fields.push_back(f);
  }
  std::error_code ec;
  // The error code is ignored: a missing old file is no error, and if the old one cannot be
  // removed the result is judged by Create.
  std::filesystem::remove(path, ec);
  if (!db::DbServer::Create(path, fields).ok()) return false;
  db::DbServer out;
  if (!out.Open(path, false)) return false;
  for (; !todo.Eof(); todo.Skip()) {
    if (!out.Append()) return false;
    for (const db::FieldSpec& f : fields) {
      if (!out.FieldPut(f.name, todo.FieldGet(f.name))) return false;
    }
    if (!out.Commit()) return false;
  }
  // Closed here so that the caller hands a finished file to EXPFILE.
  out.Close();
  return true;
}

}  // namespace

std::vector<std::string> CategoryList() {
  std::vector<std::string> list = {std::string(kAllCategories)};
  auto categories = data::OpenTable("TODO_C", {}, true, true);
  if (!categories || !categories->IsOpen()) return list;
  for (categories->GoTop(); !categories->Eof(); categories->Skip()) list.push_back(categories->Text("CAT"));
  return list;
}

// For Wednesday 20 March 2024 the week runs from the 18th to the 24th, so the result is the 25th
// to the 31st.
void NextWeek(const rt::Date& workingDate, rt::Date* monday, rt::Date* sunday) {
  *monday = shell::LUNEDATA(workingDate) + 7;
  *sunday = shell::DOMEDATA(workingDate) + 7;
}

PrintOutcome PrintOrExport(db::DbServer& todo, uint32_t selected, const PrintChoice& c, const PrintEnv& env) {
  const AgendaState saved = Save(todo, selected);
  const bool all = c.category == kAllCategories;
  const std::string from = rt::DTOS(c.from);
  const std::string to = rt::DTOS(c.to);
  todo.ClearFilter();
  if (!c.exportData) {
    todo.SetOrder(all ? "OKDATA" : "OKCATD");
    // The keys start with the state, then the category if one is chosen, then the date. Open due
    // dates from 4 to 10 March 2024 in all categories lie between "A20240304" and "A20240310". The
    // category must keep its blank padding, or the date would not fall at its place in the key.
    const std::string prefix = c.state + (all ? std::string() : c.category);
    Scope(todo, prefix + from, prefix + to);
  } else {
    // The export takes open and settled due dates alike and ignores c.state. The date that counts
    // differs between the two, so the scope holds the category at most and the period is left to
    // the filter.
    todo.SetOrder(all ? "DATA" : "CATD");
    if (all) {
      todo.ClearScope();
    } else {
      Scope(todo, c.category, c.category);
    }
    const rt::Date lo = c.from, hi = c.to;
    todo.SetFilter(
        [lo, hi](const db::DbServer& t) {
          const std::string ok = TextField(t, "OK");
          // A settled due date counts by its settlement date: due on 5 January and settled on 8
          // March, it belongs to a March export. Both ends of the period are included.
          const rt::Date d = DateField(t, ok == "X" ? "DATA_OK" : "DATA");
          return (ok == "A" || ok == "X") && lo <= d && d <= hi;
        },
        "(OK='A' .and. DATA in period) .or. (OK='X' .and. DATA_OK in period)");
  }
  todo.GoTop();
  PrintOutcome outcome = PrintOutcome::kDone;
  if (todo.Eof()) {
    shell::WARNING(kNothing);
    outcome = PrintOutcome::kNothingSelected;
  } else if (c.exportData) {
    const std::string work = env.report.programFolder + "S_TOD.DBF";
    const std::string name = "Scadenze-" + rt::DTOS(env.today) + ".DBF";
    if (!WriteExportFile(todo, work)) {
      shell::ERROR("Non è possibile creare il file " + name);
      outcome = PrintOutcome::kFailed;
    } else if (!shell::EXPFILE(true, c.destination, work, name)) {
      outcome = PrintOutcome::kFailed;
    }
  } else {
    const std::string file = env.report.programFolder + "PrAge.pdf";
    PRAGE report(env.report);
    // A missing print function counts as a failure, though the PDF has been written by then.
    if (!report.STPDF(file, todo) || !env.print || !env.print(file)) outcome = PrintOutcome::kFailed;
  }
  Restore(todo, saved);
  return outcome;
}

PrintOutcome PrintBalances(db::DbServer& todo, const rt::Date& from, const rt::Date& to, const SummaryParams& params,
                           const PrintEnv& env) {
  // At the end of the table there is no record to return to, so 0 is saved, which Restore turns
  // back into the end position.
  const AgendaState saved = Save(todo, todo.Eof() ? 0 : todo.RecNo());
  todo.ClearFilter();
  todo.SetOrder("OKDATA");
  Scope(todo, "A" + rt::DTOS(from), "A" + rt::DTOS(to));
  todo.GoTop();
  PrintOutcome outcome = PrintOutcome::kDone;
  if (todo.Eof()) {
    shell::WARNING(kNothing);
    outcome = PrintOutcome::kNothingSelected;
  } else {
    const std::string file = env.report.programFolder + "PrAgeS.pdf";
    PRAGES report(env.report);
    if (!report.STPDF(file, todo, params) || !env.print || !env.print(file)) outcome = PrintOutcome::kFailed;
  }
  Restore(todo, saved);
  return outcome;
}

PrintEnv ProgramPrintEnv() {
  PrintEnv env;
  env.report = DueReportEnv::FromRun();
  env.today = rt::Date::Today();
  // The printer is looked up when a file is printed, not when the environment is built.
  env.print = [](const std::string& file) {
    return pdf::PROPFILE({file}, "", 1, true, pdf::Printers().GALPR, pdf::Printers().GCDEFPRINTER);
  };
  return env;
}

}  // namespace duedates::reports
