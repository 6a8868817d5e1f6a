// What the flow register window does to a flow: recall a presented flow, or
// delete a recalled one. Every record is locked before anything changes:
// the register record, every due date of the flow and, in every year, the
// due dates of the invoices that its open due dates, back from the bank,
// settle again; when one lock cannot be had nothing changes and the user is
// told, the due date kept elsewhere named. The work is noted in the
// year folder before its first change (flow_journal.h): a change that
// cannot be written, or a program that stops half-way, leaves the note,
// and the next opening of the register completes the work.
#ifndef ZUBO_RIBA_RIFLUX_LOGIC_H_
#define ZUBO_RIBA_RIFLUX_LOGIC_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/year_making.h"
#include "platform/db/dbserver.h"
#include "platform/rt/date.h"
#include "riba/ribafl.h"

namespace riba {

enum class RegisterChange { kDone, kCancelled, kLocked, kFailed };

// The presented flow the register stands on becomes a recalled flow ("R");
// its due dates get its number in NFLUR and keep everything else. Back
// from the bank, their invoices are then settled again by what covers them
// (SettleGivenBack, on today's date, under the same holds), as at a
// deletion.
RegisterChange RecallFlow(RIBAFL& register_, db::DbServer& todo);

// After the question, the recalled flow the register stands on is deleted;
// the due dates it still holds (duedates::HeldByRecall) lose both flow numbers and the
// open ones stay open and become presentable again (ReleaseRecalled), their
// invoices settled again at once (SettleGivenBack, on today's date, under the
// same holds). A due date
// settled meanwhile keeps its settlement; one presented again after the
// recall stays in that presentation.
RegisterChange DeleteFlow(RIBAFL& register_, db::DbServer& todo);

// The due dates carrying `flow` in the field NFLU + mode.
std::vector<uint32_t> DueDatesOfFlow(db::DbServer& todo, const std::string& mode, const std::string& flow);

// The marks of a recall on its due dates, for the register window and for
// whatever else recalls receipts or takes a recall back (a bank's return
// flow). The caller holds the locks of `dues`. Each writes its due dates
// one by one, stops at the first write that fails and returns its reason
// ("" when every one was written); doing again what is already done changes
// nothing, so interrupted work is completed by running it again. `todo` is
// the agenda of `year` ("": the working year's), whose copies follow.
//
// MarkRecalled: each due date gets the recall flow's number in NFLUR; its
// state letter RBOK and its other fields stay.
std::string MarkRecalled(db::DbServer& todo, const std::string& flow, const std::vector<uint32_t>& dues,
                         std::string_view year = {});
// ReleaseRecalled: each due date of `dues` still held by `flow` loses both
// flow numbers (NFLUP, NFLUR); an open one is set open ("A") and, when it
// was left marked presented ("G"), recalled ("Z"), so that the next
// presentation offers it. The others are left as they are.
std::string ReleaseRecalled(db::DbServer& todo, const std::string& flow, const std::vector<uint32_t>& dues,
                            std::string_view year = {});
// SettleGivenBack: after due dates came back from the bank (a flow recalled
// or deleted, receipts returned unpaid), under the holds of the work that
// gave them back or once its locks were released: the
// invoice of each one that stands open, in whatever year it is, is settled
// again by what covers it (duedates::SettleDueDocument on `date`), so that a
// credit note standing, that the bank's hands kept off it, comes off it now,
// and what the payments cover settles it. The user is told which of them that changed, beside what
// the settlement tells of the credit notes.
void SettleGivenBack(db::DbServer& todo, const std::vector<uint32_t>& dues, const rt::Date& date);

// The making of a year copies the due dates of the year before: work that
// marks due dates in every year holding them (a flow, its recall or its
// deletion, a bank's return file) and the making exclude each other. Takes
// the making's shared hold into `share` (nothing when no data folder is
// set); false when another workstation is making a year: the clerk is told
// so, `notDone` after, and the work writes nothing. `today` names the year
// when the making names none.
bool HoldOffYearMaking(std::optional<data::YearMakingShare>& share, const std::string& notDone,
                       const rt::Date& today);

// Scopes the register to one kind of flow ("P", "E", "R") in order TDATA;
// true when it holds at least one.
bool FILTRA(RIBAFL& register_, const std::string& mode);

}  // namespace riba

#endif  // ZUBO_RIBA_RIFLUX_LOGIC_H_
