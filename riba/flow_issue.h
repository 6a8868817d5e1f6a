// The issue of a bank-receipt flow (FLUSSO of the selection dialog): the
// ticked rows of the work table become receipts; a stored flow is numbered,
// registered in RIBAFL and marked on its due dates; the CBI file is written
// into the export folder; the list is printed.
//
// Contract (the order of effects of a new flow):
// 1. Checks that need nothing written: SIA code, rows, export folder, the
//    description (not empty, not used, a valid file name), every value of
//    the CBI flow, and that the file can be created. A refusal writes
//    nothing and leaves the dialog open.
// 2. The flow and the making of a new year exclude each other
//    (data/year_making.h): from here to its end the flow holds a share that
//    a making waits for; one asked during a making waits for it up to 5 s,
//    else is refused with "Un'altra postazione sta creando l'anno ...:
//    riprovare al termine." and nothing written. The years are then read
//    again, so that a year made meanwhile has its copies marked too.
//    Every due date of the flow is read again before any question is
//    asked, then locked with its copies in the other years' agendas (the
//    new year's creation carries an open due date into the new year: one
//    instalment, two records), in the order of the years; when one cannot
//    be, nothing is written and the user is told which. Each is then read
//    again: one that a flow of this mode would no longer take (removed,
//    settled, in a standing flow, ...), whose copy would not, or whose
//    amount, due date or subject changed since the selection refuses the
//    whole flow, naming each such due date, and the result asks for the
//    selection to be shown again. A due date's receipt number is read only
//    under its lock. The copies take the flow's marks under the same locks.
//    A stored flow's file is made again the same way, only from what the
//    register and its due dates hold: the flow still there as that kind of
//    flow, each due date still in it with its receipt number and no outcome;
//    otherwise nothing is written.
// 3. Under the register's file lock, a flow another run left half-recorded
//    is completed or undone first (flow_repair.h); then the flow number (two
//    digits of the working year and five of a counter) and the receipt
//    numbers (two digits of the year and eight of a counter) are drawn from
//    the highest stored of that year; a due date that already has a receipt
//    number keeps it, and the file carries that number.
// 4. The work is noted in the year folder (flow_journal.h); then the file is
//    written whole and only then takes its name (a re-export of a stored
//    flow carries its due dates' receipt numbers and totals summed from its
//    receipts; every export has a support name of its own). A file that
//    cannot be written stores nothing: the message says why and the dialog
//    stays open.
// 5. Then the register record is appended and the due dates marked, all or
//    nothing: a failure takes back what was written (the marks first) and
//    removes the file, through a register opened afresh that finds the
//    flow's records by their numbers (a commit that failed may have left
//    its record in the table and not in the index). What cannot be taken
//    back stays noted, the file with it, and is undone at the next opening;
//    so is the work of a process killed at any point.
#ifndef ZUBO_RIBA_FLOW_ISSUE_H_
#define ZUBO_RIBA_FLOW_ISSUE_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/datatable.h"
#include "riba/cbi.h"
#include "riba/ribafl.h"

namespace riba {

// The dialog's state the issue reads.
struct FlowRequest {
  std::string mode = "P";     // "P", "R", "E"; "N" on the payable side
  bool paga = false;
  std::string storedFlow;     // empty: a new flow
  std::string description;    // CDES
  std::string bankText;       // CBANCA
  std::string abi, cab, account;  // the firm's account the flow is drawn on
  bool selectionShown = false;    // TOT_RIBA shows a value
  double selectionTotal = 0;      // TOT_RIBA
  double periodTotal = 0;         // CTSCAD
  bool anyTicked = false;         // the selection flag
  bool NewFlow() const { return storedFlow.empty(); }
};

struct FlowFlags {
  bool print = false;
  bool store = false;
  bool exportFile = false;
  // A stored flow's file: the clerk is asked whether to make it again, once
  // the flow is found to stand as it was opened.
  bool askAgain = false;
};

// The run's settings and services.
struct FlowEnv {
  std::string sia;
  std::string exportFolder;   // the stored [Directories] ExpDat
  std::string programFolder;  // ends "/"
  std::string dataFolder;     // ends "/": its "export" folder is offered when no export folder is set
  std::string workingYear;    // four digits
  rt::Date today;
  std::string timeNow;        // "hh:mm:ss" of the export; empty: this machine's clock
  std::string supportTag;     // the support name's tag; empty: a random one (SupportTag)
  CbiCompany company;
  // Prints the list of receipts (the report and PROPFILE); may be empty.
  std::function<void(const std::vector<Receipt>&, const FlowRequest&, double total)> printList;
};

enum class FlowEnd {
  kStays,   // a message was shown; the dialog stays open
  kClosed,  // the flow was issued: the dialog closes
};

struct FlowResult {
  FlowEnd end = FlowEnd::kStays;
  std::string flowNumber;  // of a flow stored in this run
  std::string cbiFile;     // the file written, empty when none
  std::vector<Receipt> receipts;
  // The due dates are no longer as the selection shows them: it is to be
  // shown again as they stand.
  bool reselect = false;
};

// The flags of a run. `printArg` false (the flow button): export and store a
// new flow; export a stored flow again, asking first.
FlowFlags FlowFlagsFor(bool printArg, bool storeArg, const FlowRequest& request);

// Empty when the description can name a new flow; otherwise the message.
// The register is left in order DESF.
std::string TESTFLUX(RIBAFL& register_, std::string_view description);

// The file of a flow: the export folder + the description made a safe file
// name (characters that are not allowed become "_", no leading dot) +
// ".cbi". Never outside the folder.
std::string FlowFileName(const std::string& exportFolder, std::string_view description);

FlowResult FLUSSO(db::DbServer& todo, S_RIBA& work, const FlowRequest& request, const FlowFlags& flags,
                  const FlowEnv& env);

// A list of receipts for a box: the first twenty lines, each after a line
// break, then how many more there are, so that a box never grows past the
// screen.
std::string ListedReceipts(const std::vector<std::string>& lines);

// The points of a flow's issue at which a test may step in (widen a window,
// fill the disk, end the process). Empty in the program.
enum class FlowStep {
  kNumbersDrawn,  // numbers drawn, nothing written
  kFileWritten,   // the file has its name, nothing recorded
  kRegistered,    // the register record is committed
  kMarking,       // before each due date's mark
  kUndoing,       // a failure: what was written is taken back
  kReturnFileUnrecorded,  // a bank's return file recorded in no year, nothing written
  kPaidDocumentsLetGo,    // a return file's paid documents let go, their payments not yet written
};
void SetFlowStepHook(std::function<void(FlowStep)> hook);
// Steps in at `step` where the hook is set.
void AtFlowStep(FlowStep step);

// The next flow number of the working year (two digits of the year and
// five of a counter, from the highest stored); nullopt when the year's
// numbers are used up. The caller holds the register's file lock.
std::optional<std::string> NextFlowNumber(RIBAFL& register_, const std::string& workingYear);

}  // namespace riba

#endif  // ZUBO_RIBA_FLOW_ISSUE_H_
