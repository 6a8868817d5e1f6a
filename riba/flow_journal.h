// The note a flow's recording leaves in the year folder while it changes
// the register and the due dates ("ribaflusso<number>.jrn"): written whole
// before the first change, removed after the last. A note that outlives its
// work tells the next opening of the register what was under way, so that
// a flow is never left half-recorded, half-recalled, half-deleted or with
// the outcome of a bank's return flow half-recorded (RepairPendingFlows). The work is never started when its note cannot be
// written.
#ifndef ZUBO_RIBA_FLOW_JOURNAL_H_
#define ZUBO_RIBA_FLOW_JOURNAL_H_

#include <cstdint>
#include <string>
#include <vector>

namespace riba {

struct FlowJournal {
  enum class Kind { kIssue, kRecall, kDelete, kOutcome };
  Kind kind = Kind::kIssue;
  std::string flow;  // the flow's number
  std::string mode;  // an issue's mode letter
  std::string file;  // an issue's CBI file, empty when it writes none; an outcome's return file
  // A due date the work changes; for an issue, what it held before and the
  // receipt number the issue gives it. For an outcome `rbok` is "P" (paid)
  // or "I" (unpaid) and `protri` "X" once a paid one's payment is written,
  // "W<count>/<total>" while it is being written (its document's payment
  // group before it), "" while it is owed, none on its way to the disk (not
  // yet tried, or refused before anything was written); "T" for a paid one whose money the document already
  // had (collected twice: the presentation ends, no payment is written);
  // "S" for a paid one another payment had settled, whose bank's money is
  // written as for "P" but keeps that settlement.
  // `year` is the agenda that holds the record ("": the working year's).
  // `part`, for a paid one whose document owed only part of it: what of the
  // bank's money its payment records (the rest was collected twice); "":
  // the whole receipt.
  struct Due {
    uint32_t recno = 0;
    std::string rbok, flowBefore, protriBefore, protri;
    std::string year{};
    std::string part{};
  };
  std::vector<Due> dues;
  std::string bank;    // an outcome's bank description
  double charges = 0;  // an outcome's bank charges
  std::string identity;  // an outcome's return file identity (return_files.h); empty when none
};

// Writes the note of `journal.flow` whole under its name; false when it
// could not be written.
bool WriteFlowJournal(const FlowJournal& journal);

// Removes the note of `flow`; true when none is left.
bool RemoveFlowJournal(const std::string& flow);

// The notes left in the working year's folder, oldest flow first.
std::vector<FlowJournal> PendingFlowJournals();
// The notes left in the year folder `yearFolder` (ends "/").
std::vector<FlowJournal> PendingFlowJournals(const std::string& yearFolder);

}  // namespace riba

#endif  // ZUBO_RIBA_FLOW_JOURNAL_H_
