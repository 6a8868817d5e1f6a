#include "duedates/core/flow_order.h"

#include <memory>
#include <optional>
#include <string>

#include "base/folders.h"
#include "base/globals.h"
#include "data/datatable.h"
#include "data/okdb.h"
#include "data/table_folders.h"
#include "platform/rt/date.h"
#include "platform/rt/held_boxes.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace duedates {
namespace {

std::string Trimmed(const db::DbServer& t, std::string_view field) {
  const db::Value v = t.FieldGet(field);
  const auto* s = std::get_if<std::string>(&v);
  return s == nullptr ? std::string() : rt::AllTrim(*s);
}

// The day of the flow `flow` as the register of its year holds it (the year
// of its two digits, in the working year's century); nullopt when that
// register holds no such flow or cannot be read.
std::optional<rt::Date> FlowDay(const std::string& flow) {
  const shell::Globals& g = shell::Glob();
  if (flow.size() < 2 || g.workingYear.size() != 4) return std::nullopt;
  const std::string year = g.workingYear.substr(0, 2) + flow.substr(0, 2);
  // A register that cannot be read tells no day; what its opening would
  // say is no concern of the road that asks.
  rt::HeldBoxes boxes(rt::HeldBoxes::AtEnd::kDrop);
  data::QuietCheckScope quiet;
  const std::string folder =
      year == g.workingYear ? std::string() : shell::YearFolderOf(data::CurrentTableFolders().data, year);
  const std::unique_ptr<data::DataTable> register_ = data::OpenTable("RIBAFL", folder, true, true);
  if (!register_ || !register_->IsOpen()) return std::nullopt;
  // Newest first: the flows asked about are mostly the last ones.
  for (uint32_t n = register_->LastRec(); n > 0; --n) {
    if (!register_->GoTo(n)) return std::nullopt;
    if (register_->Deleted() || rt::AllTrim(register_->Text("NFLUX")) != flow) continue;
    const db::Value day = register_->FieldGet("DATAFLU");
    const auto* date = std::get_if<rt::Date>(&day);
    if (date == nullptr || date->IsEmpty()) return std::nullopt;
    return *date;
  }
  return std::nullopt;
}

enum class Order { kEarlier, kLater, kUntold };

// How the flow `a` stands to the flow `b`, another flow, in time.
Order Compare(const std::string& a, const std::string& b) {
  if (a.substr(0, 2) == b.substr(0, 2)) return rt::Val(a) > rt::Val(b) ? Order::kLater : Order::kEarlier;
  const std::optional<rt::Date> dayA = FlowDay(a);
  const std::optional<rt::Date> dayB = FlowDay(b);
  if (!dayA || !dayB || *dayA == *dayB) return Order::kUntold;
  return *dayA > *dayB ? Order::kLater : Order::kEarlier;
}

// Whether the flow `other` came after the due date's presentation
// `presented`; the state letter tells when the flows cannot. A receipt
// settled by hand while presented ("V", as settlements once wrote over
// "G") was left by no outcome nor recall.
bool AfterPresentation(const db::DbServer& todo, const std::string& other, const std::string& presented) {
  switch (Compare(other, presented)) {
    case Order::kLater: return true;
    case Order::kEarlier: return false;
    case Order::kUntold: break;
  }
  const std::string letter = Trimmed(todo, "RBOK");
  return letter != "G" && letter != "V";
}

}  // namespace

bool OutcomeOfPresentation(const db::DbServer& todo) {
  const std::string outcome = Trimmed(todo, "NFLUE");
  const std::string presented = Trimmed(todo, "NFLUP");
  if (outcome.empty()) return false;
  return presented.empty() || (outcome != presented && AfterPresentation(todo, outcome, presented));
}

bool HeldByRecall(const db::DbServer& todo, std::string_view flow) {
  const std::string recall = rt::AllTrim(flow);
  if (recall.empty() || Trimmed(todo, "NFLUR") != recall) return false;
  const std::string presented = Trimmed(todo, "NFLUP");
  return presented.empty() || presented == recall || AfterPresentation(todo, recall, presented);
}

}  // namespace duedates
