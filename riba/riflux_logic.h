// What the flow register window does to a flow: recall a presented flow, or
// delete a recalled one. Every record is locked before anything changes:
// the register record and every due date of the flow; when one lock cannot
// be had nothing changes and the user is told.
#ifndef ZUBO_RIBA_RIFLUX_LOGIC_H_
#define ZUBO_RIBA_RIFLUX_LOGIC_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/dbserver.h"
#include "riba/ribafl.h"

namespace riba {

enum class RegisterChange { kDone, kCancelled, kLocked };

// The presented flow the register stands on becomes a recalled flow ("R");
// its due dates get its number in NFLUR and keep everything else.
RegisterChange RecallFlow(RIBAFL& register_, db::DbServer& todo);

// After the question, the recalled flow the register stands on is deleted;
// its due dates lose both flow numbers and the open ones stay open and
// become presentable again (marked recalled, "Z", where they were marked
// presented). A due date settled meanwhile keeps its settlement.
RegisterChange DeleteFlow(RIBAFL& register_, db::DbServer& todo);

// The due dates carrying `flow` in the field NFLU + mode.
std::vector<uint32_t> DueDatesOfFlow(db::DbServer& todo, const std::string& mode, const std::string& flow);

// Scopes the register to one kind of flow ("P", "E", "R") in order TDATA;
// true when it holds at least one.
bool FILTRA(RIBAFL& register_, const std::string& mode);

}  // namespace riba

#endif  // ZUBO_RIBA_RIFLUX_LOGIC_H_
