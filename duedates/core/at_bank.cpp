#include "duedates/core/at_bank.h"

#include <memory>
#include <variant>

#include "base/folders.h"
#include "base/globals.h"
#include "data/datatable.h"
#include "duedates/core/due_copies.h"
#include "duedates/core/flow_order.h"
#include "platform/rt/text.h"

namespace duedates {
namespace {

std::string TrimmedField(const db::DbServer& t, std::string_view field) {
  const db::Value v = t.FieldGet(field);
  const auto* s = std::get_if<std::string>(&v);
  return s == nullptr ? std::string() : rt::AllTrim(*s);
}

}  // namespace

bool CollectedByTheBank(const db::DbServer& todo) {
  return TrimmedField(todo, "OK") == "X" && TrimmedField(todo, "RBOK") == "R" && !TrimmedField(todo, "NFLUP").empty() &&
         OutcomeOfPresentation(todo);
}

std::string LiveFlowOf(const db::DbServer& todo) {
  const std::string flow = TrimmedField(todo, "NFLUP");
  if (flow.empty()) return {};
  // An outcome of this presentation, or a recall that holds it, took it
  // from the bank.
  if (OutcomeOfPresentation(todo) || HeldByRecall(todo, TrimmedField(todo, "NFLUR"))) return {};
  // The register of the flow's year tells whether the flow still stands as
  // a presentation; where it does not hold the flow (a year folder gone, a
  // folder brought from elsewhere), the letter the presentation left tells,
  // or the one a settlement by hand once wrote over it.
  const std::string letter = TrimmedField(todo, "RBOK");
  const std::string byLetter = letter == "G" || letter == "V" ? flow : "";
  const shell::Globals& g = shell::Glob();
  if (flow.size() < 2 || g.workingYear.size() != 4) return byLetter;
  const std::string year = g.workingYear.substr(0, 2) + flow.substr(0, 2);
  if (!AgendaYear(year)) return byLetter;
  const auto register_ = data::OpenTable("RIBAFL", year == g.workingYear ? "" : shell::YearFolderOf(g.dataFolder, year),
                                         true, true);
  if (!register_ || !register_->IsOpen()) return flow;
  for (uint32_t n = register_->LastRec(); n > 0; --n) {
    if (!register_->GoTo(n)) return flow;
    if (!register_->Deleted() && rt::AllTrim(register_->Text("NFLUX")) == flow) {
      return rt::AllTrim(register_->Text("TFLUX")) == "P" ? flow : "";
    }
  }
  return byLetter;
}

}  // namespace duedates
