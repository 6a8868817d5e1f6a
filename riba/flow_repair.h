// The repair of flows whose recording, recall or deletion was interrupted
// (the program stopped, or a write failed and what was written could not be
// taken back): the notes they left (flow_journal.h) are looked at under the
// register's file lock, so that no workstation is still at the work.
//
// - A recall, a deletion or the outcome of a return flow is completed.
// - An issue whose register record and due-date marks are all in place is
//   complete: only its note goes. Any other issue is undone: its due dates
//   get back what they held, its register record is deleted and its file
//   is removed, so that no file of a flow that is not recorded is left to
//   be sent and its due dates are presentable again.
#ifndef ZUBO_RIBA_FLOW_REPAIR_H_
#define ZUBO_RIBA_FLOW_REPAIR_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/db/dbserver.h"
#include "riba/flow_journal.h"
#include "riba/ribafl.h"

namespace riba {

struct RepairReport {
  std::vector<std::string> done;    // what was completed or undone, one line per flow
  std::vector<std::string> failed;  // what could not be repaired (its note stays)
};

// Goes to the live register record of `flow`, found by its record number
// (an index that a failed write left behind may not show a record that
// reached the table): true there, false when the register holds none,
// nullopt when the register cannot be read.
std::optional<bool> FindFlow(RIBAFL& register_, const std::string& flow);

// Undoes the issue of a flow as its note gives it: the marks first, newest
// first, then every register record of the flow (found by record number, as
// FindFlow finds them), then the file; the first step that fails ends the
// work and its reason is returned ("" when nothing of the flow stands).
// Nothing is removed while a mark or a record of the flow remains.
std::string UndoFlowIssue(RIBAFL& register_, db::DbServer& todo, const FlowJournal& journal);

// Repairs every flow left noted (only the outcomes of return files with
// `outcomesOnly`). The caller holds the register's file lock.
RepairReport RepairPendingFlows(RIBAFL& register_, db::DbServer& todo, bool outcomesOnly = false);

// At the opening of the flows: when the register's file lock is free,
// repairs and tells the user what was completed or undone, or what could
// not be. The outcomes of return files another year's desk left to
// complete are completed too, in their own year, or named with the year
// whose flows complete them. Nothing is shown when nothing was left.
void RepairFlowsOnOpening(db::DbServer& todo);

// Shows a report: what was repaired in an information box, what could not
// be in a warning.
void ShowRepairReport(const RepairReport& report);

}  // namespace riba

#endif  // ZUBO_RIBA_FLOW_REPAIR_H_
