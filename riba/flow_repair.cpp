/*
 * Brings flows that a journal note shows as interrupted to a settled state, then drops the note.
 * RepairFlowsOnOpening is the way in: it locks the working year's register, lets
 * RepairPendingFlows treat the notes by kind, then has CompleteOtherYearsOutcomes run the same
 * loop in other years for outcomes alone. The helpers hand back a failure text, empty on success,
 * and a note goes after success, so a failed repair can be tried again. FindFlow leaves the
 * register standing on the record it found, and the writes and deletions that follow act on that
 * position.
 */
#include "riba/flow_repair.h"

#include <cerrno>
#include <cstdio>
#include <optional>

#include "base/folders.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "data/status_text.h"
#include "data/table_folders.h"
#include "documents/lines/year_scope.h"
#include "duedates/core/due_copies.h"
#include "duedates/core/due_document.h"
#include "duedates/core/todo.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "riba/flow_journal.h"
#include "riba/return_outcome.h"
#include "riba/riflux_logic.h"
#include "riba/todo_fields.h"

namespace riba {
namespace {

// Lower case and without a full stop, because RepairPendingFlows sets the text inside a longer
// sentence.
std::string RegisterFailure(const RIBAFL& register_) {
  return "il registro dei flussi non si aggiorna (" + data::StatusText(register_.Status()) + ")";
}

// The failure, "" when the recall is complete.
std::string CompleteRecall(RIBAFL& register_, db::DbServer& todo, const FlowJournal& j,
                           const std::vector<uint32_t>& dues) {
  const std::optional<bool> found = FindFlow(register_, j.flow);
  // A record already at "R" is not written again and a missing one is passed over, so a recall
  // that stopped after this step goes straight on to its due dates. An unreadable register stops
  // here, before a due date is touched.
  if (!found || (*found && register_.TFLUX() != "R" && (!register_.TFLUX("R") || !register_.Commit()))) {
    return RegisterFailure(register_);
  }
  return MarkRecalled(todo, j.flow, dues);
}

std::string CompleteDeletion(RIBAFL& register_, db::DbServer& todo, const FlowJournal& j,
                             const std::vector<uint32_t>& dues) {
  const std::optional<bool> found = FindFlow(register_, j.flow);
  // No live record means the deletion had got this far before it stopped, and the due dates are
  // still released. They are released after the register commit, so a failure here leaves them as
  // they were.
  if (!found || (*found && (!register_.Delete() || !register_.Commit()))) return RegisterFailure(register_);
  return ReleaseRecalled(todo, j.flow, dues);
}

// Whether the due date carries the flow's mark; nullopt when it cannot be
// read (a change of it that could not be written is still pending).
std::optional<bool> MarkedBy(db::DbServer& todo, const FlowJournal& j, const FlowJournal::Due& d) {
  // A table already on the record is not moved, so a change pending there stays in place.
  if (todo.RecNo() != d.recno && !todo.GoTo(d.recno)) return std::nullopt;
  // A move that ends on another record counts as unreadable; otherwise the mark of a different due
  // date would be compared.
  if (todo.RecNo() != d.recno) return std::nullopt;
  // The mode picks the field: "P" reads NFLUP. Both sides are trimmed because table fields come
  // padded with blanks.
  return rt::AllTrim(TextOf(todo, "NFLU" + j.mode)) == rt::AllTrim(j.flow);
}

std::string DueFailure(const db::DbServer& todo, uint32_t recno) {
  return "la scadenza " + std::to_string(recno) + " non si aggiorna (" + data::StatusText(todo.Status()) + ")";
}

}  // namespace

std::optional<bool> FindFlow(RIBAFL& register_, const std::string& flow) {
  if (!register_.IsOpen()) return std::nullopt;
  // Newest first: the flows looked for are mostly the last ones.
  for (uint32_t n = register_.LastRec(); n > 0; --n) {
    if (!register_.GoTo(n)) return std::nullopt;
    // Deleted records are passed over, which lets UndoFlowIssue call this repeatedly to reach an
    // older duplicate.
    if (!register_.Deleted() && rt::AllTrim(register_.NFLUX()) == rt::AllTrim(flow)) return true;
  }
  return false;
}

std::string UndoFlowIssue(RIBAFL& register_, db::DbServer& todo, const FlowJournal& j) {
  // Newest first: a mark that could not be written is still pending on the
  // record the table stands on, and is the first taken back.
  for (auto d = j.dues.rbegin(); d != j.dues.rend(); ++d) {
    const std::optional<bool> marked = MarkedBy(todo, j, *d);
    if (!marked) return DueFailure(todo, d->recno);
    // A due date without the mark was never written or was already given back, so an undo that
    // stopped partway can be run again from the start.
    if (!*marked) continue;
    // The first write that fails ends the chain before Commit, and the undo stops with the
    // register record and the file still in place.
    const bool ok = todo.FieldPut("RBOK", db::Value(d->rbok)) &&
                    todo.FieldPut("NFLU" + j.mode, db::Value(d->flowBefore)) &&
                    todo.FieldPut("PROTRI", db::Value(d->protriBefore)) && todo.Commit();
    if (!ok) return DueFailure(todo, d->recno);
    if (std::string why = duedates::KeepCopiesAlike(todo, shell::Glob().workingYear); !why.empty()) return why;
  }
  // A record that reached the table more than once (a write tried again)
  // goes every time.
  for (uint32_t deleted = 0;; deleted = register_.RecNo()) {
    const std::optional<bool> found = FindFlow(register_, j.flow);
    // An unreadable register (nullopt) does not equal false, so it falls through to the failure
    // below and is not mistaken for an absent flow.
    if (found == false) break;
    // A record found again after its deletion was not deleted.
    if (!found || register_.RecNo() == deleted || !register_.Delete() || !register_.Commit()) {
      return RegisterFailure(register_);
    }
  }
  // A file that is already gone counts as removed, so repeating the undo does not fail here.
  if (!j.file.empty() && std::remove(j.file.c_str()) != 0 && errno != ENOENT) {
    return "il file " + j.file + " non si può togliere";
  }
  return {};
}


RepairReport RepairPendingFlows(RIBAFL& register_, db::DbServer& todo, bool outcomesOnly) {
  shell::RefreshYearList();
  RepairReport report;
  // The repairs move the caller's table about; its state is put back before returning.
  const db::DbState state = todo.SaveState();
  const std::string year = shell::Glob().workingYear;
  // The due dates a completed recall, deletion or outcome gave back.
  std::vector<uint32_t> givenBack;
  for (const FlowJournal& j : PendingFlowJournals()) {
    if (outcomesOnly && j.kind != FlowJournal::Kind::kOutcome) continue;
    const std::string flow = rt::AllTrim(j.flow);
    std::vector<uint32_t> dues;
    for (const FlowJournal::Due& d : j.dues) dues.push_back(d.recno);
    std::string failure;
    std::string done;
    switch (j.kind) {
      case FlowJournal::Kind::kRecall:
        failure = CompleteRecall(register_, todo, j, dues);
        // Collected on success alone: after a failure the due dates may still be in the flow. The
        // text in done is set either way, but is reported only when failure stays empty.
        if (failure.empty()) givenBack.insert(givenBack.end(), dues.begin(), dues.end());
        done = "Il richiamo del flusso " + flow + ", rimasto a metà, è stato completato.";
        break;
      case FlowJournal::Kind::kDelete:
        failure = CompleteDeletion(register_, todo, j, dues);
        if (failure.empty()) givenBack.insert(givenBack.end(), dues.begin(), dues.end());
        done = "L'eliminazione del flusso " + flow + ", rimasta a metà, è stata completata.";
        break;
      case FlowJournal::Kind::kOutcome: {
        std::vector<std::string> twice;
        failure = CompleteOutcome(register_, j, rt::Date::Today(), &twice);
        for (const FlowJournal::Due& d : j.dues) {
          if (failure.empty() && d.rbok == "I") givenBack.push_back(d.recno);  // returned unpaid
        }
        done = "La registrazione dell'esito " + flow + " dell'anno " + year + ", rimasta a metà, è stata completata.";
        for (const std::string& t : twice) done += "\r" + t + ", da restituire al cliente o da regolare.";
        // Told whole: the receipt, its document, why, and where it completes.
        if (!failure.empty()) {
          report.failed.push_back("L'esito del flusso " + flow + " dell'anno " + year +
                                  " è rimasto a metà e non si può ancora completare:\r" + failure +
                                  "\rSarà completato alla prossima apertura dei flussi Ri.Ba., in questo anno o in "
                                  "un altro.");
          // Skips the shared ending, since this failure has its own wording; the note stays for
          // the next opening.
          continue;
        }
        break;
      }
      case FlowJournal::Kind::kIssue: {
        // Whole means a live register record and the flow's mark on every due date of the note.
        // What cannot be read counts as not whole, and the undo is tried.
        bool whole = FindFlow(register_, j.flow).value_or(false);
        for (size_t i = 0; whole && i < j.dues.size(); ++i) whole = MarkedBy(todo, j, j.dues[i]).value_or(false);
        // Leaves done empty, so the note is removed below without a message to the user.
        if (whole) break;
        failure = UndoFlowIssue(register_, todo, j);
        done = "Il flusso " + flow + ", rimasto registrato a metà, è stato annullato: le sue scadenze sono di nuovo "
               "presentabili" + (j.file.empty() ? std::string(".") : " e il suo file " + j.file + " è stato tolto.");
        break;
      }
    }
    // Tried after the work succeeded, as the note is what brings a failed flow back here.
    if (failure.empty() && !RemoveFlowJournal(j.flow)) failure = "la nota del flusso non si può togliere";
    if (!failure.empty()) {
      report.failed.push_back("Il flusso " + flow + " è rimasto a metà e non si può ancora sistemare: " + failure +
                              ".");
    } else if (!done.empty()) {
      report.done.push_back(done);
    }
  }
  // Runs once for the due dates of all the flows, after the loop has finished with their marks.
  SettleGivenBack(todo, givenBack, rt::Date::Today());
  todo.RestoreState(state);
  return report;
}

void ShowRepairReport(const RepairReport& report) { shell::ShowRepairOutcome(report.done, report.failed); }

namespace {

// The outcomes of return files that a desk working in another year left to
// complete (the paid receipts' invoice held meanwhile, say): completed in
// their own year, under that year's register lock, or named with the year
// whose flows complete them when that register is in use.
void CompleteOtherYearsOutcomes(RepairReport& report) {
  const std::string working = shell::Glob().workingYear;
  std::vector<std::string> years;
  for (const std::string& y : duedates::YearsFrom(working)) {
    // The working year is left out of both lists: its outcomes are handled by RepairFlowsOnOpening
    // with that year's own register.
    if (y != working) years.push_back(y);
  }
  for (const std::string& y : duedates::YearsBackFrom(working)) {
    if (y != working) years.push_back(y);
  }
  for (const std::string& year : years) {
    std::vector<std::string> waiting;
    for (const FlowJournal& j :
         PendingFlowJournals(shell::YearFolderOf(data::CurrentTableFolders().data, year))) {
      if (j.kind == FlowJournal::Kind::kOutcome) waiting.push_back(rt::AllTrim(j.flow));
    }
    // The notes are read before the tables are opened, so a year with nothing waiting costs
    // neither an opening nor a lock.
    if (waiting.empty()) continue;
    // Declared before the tables so that they open inside that year and, being destroyed in
    // reverse order, close before the scope ends.
    const documents::YearScope in(year);
    RIBAFL register_;
    duedates::TODO todo;
    if (!register_.IsOpen() || !todo.IsOpen() || !register_.FLock()) {
      // Nothing was attempted, so each waiting flow is named and its note left alone.
      for (const std::string& flow : waiting) {
        report.failed.push_back("L'esito del flusso " + flow + " dell'anno " + year +
                                " è rimasto a metà: sarà completato alla prossima apertura dei flussi Ri.Ba., "
                                "in questo anno o in un altro.");
      }
      continue;
    }
    // True limits the work to outcomes; interrupted recalls, deletions and issues of that year
    // stay noted.
    RepairReport theirs = RepairPendingFlows(register_, todo, true);
    if (!register_.Unlock()) theirs.failed.push_back(data::UnlockFailureText(register_));
    report.done.insert(report.done.end(), theirs.done.begin(), theirs.done.end());
    report.failed.insert(report.failed.end(), theirs.failed.begin(), theirs.failed.end());
  }
}

}  // namespace

void RepairFlowsOnOpening(db::DbServer& todo) {
  RepairReport report;
  if (!PendingFlowJournals().empty()) {
    RIBAFL register_;
    // A lock that is not free may mean another workstation is still at the work the notes
    // describe, so they are left without a message.
    if (register_.IsOpen() && register_.FLock()) {
      report = RepairPendingFlows(register_, todo);
      if (!register_.Unlock()) report.failed.push_back(data::UnlockFailureText(register_));
    }
  }
  // Runs even when the working year has no notes, and after its register has been unlocked and
  // closed.
  CompleteOtherYearsOutcomes(report);
  if (!report.done.empty() || !report.failed.empty()) ShowRepairReport(report);
}

}  // namespace riba
