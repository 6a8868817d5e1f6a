#include "plant/upcomm.h"

#include <algorithm>
#include <set>

#include "base/folders.h"
#include "base/globals.h"
#include "data/lockr.h"
#include "data/retry_clock.h"
#include "data/year_making.h"
#include "plant/commesse.h"
#include "plant/commpa.h"
#include "plant/commpa_v.h"
#include "plant/commvo.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace plant {
namespace {

constexpr unsigned kLockSeconds = 5;
constexpr unsigned kHoldSeconds = 10;
constexpr int kRowsKeyWidth = 12;
constexpr int kPartsKeyWidth = 20;
constexpr int kRowNumberWidth = 5;
constexpr int kDescrWidth = 60;
constexpr int kQtaDecimals = 3;
constexpr int kCostDecimals = 2;
constexpr const char* kRootParent = "           0        ";

bool InternalLoad(const JobCharge& c) { return c.side == "I" && c.kind == "C"; }

// A product or sub-assembly the job order makes: a node of its tree that
// brings its own bill ("B" or "C"), and so has no part of its own.
bool InTreeAsMade(const JobCharge& c, const std::string& folder) {
  const std::string code = PartCode(c.code);
  if (rt::AllTrim(code).empty()) return false;
  COMMPA_V nodes(folder, true, true);
  if (!nodes.IsOpen() || !nodes.SetOrder("COCOMP")) return false;
  const std::string key = JobKey(c.comprot, kPartsKeyWidth) + rt::PadR(code, kPartsKeyWidth);
  for (nodes.Seek(db::Value(key)); !nodes.Eof() && nodes.CODICE() + nodes.COMPON() == key; nodes.Skip()) {
    const std::string kind = rt::AllTrim(nodes.TIPO());
    if (kind == "B" || kind == "C") return true;
  }
  return false;
}

}  // namespace

std::string PartCode(std::string_view code) { return rt::RTrim(rt::Left(code, kPartsKeyWidth)); }

const char* const kJobOrderInUse =
    "La commessa è utilizzata da un altro operatore,\rimpossibile aggiornarne i valori effettivi.";

std::string JobKey(std::string_view comprot, int width) { return rt::PadR(rt::AllTrim(comprot), width); }

std::string CompositionRow(std::string_view descr) {
  const std::string text = rt::LTrim(descr);
  const size_t blank = text.find(' ');
  return rt::PadL(rt::AllTrim(blank == std::string::npos ? text : text.substr(0, blank)), kRowNumberWidth);
}

JobHold HoldJobOrder(COMMESSE& table, std::string_view nprot) {
  if (!table.IsOpen() || !table.SetOrder("PROT")) return JobHold::kUnavailable;
  if (!table.Seek(db::Value(JobKey(nprot, kRowsKeyWidth))) || table.Eof()) return JobHold::kGone;
  const uint32_t recno = table.RecNo();
  if (!data::LOCKRR(table, kHoldSeconds, recno)) {
    // Held to the end of the wait by a deletion that went through: gone.
    table.GoTo(recno);
    return table.Deleted() ? JobHold::kGone : JobHold::kLocked;
  }
  table.GoTo(recno);
  return table.Deleted() ? JobHold::kGone : JobHold::kHeld;
}

std::string JobNumberText(std::string_view nprot) {
  const std::string p = rt::PadR(nprot, kRowsKeyWidth);
  return rt::AllTrim(p.substr(2)) + "/" + p.substr(0, 2);
}

JobBooking::JobBooking(std::set<std::string>* told) : told_(told != nullptr ? told : &ownTold_) {}

JobBooking::JobBooking(std::set<std::string>* told, int year, std::string folder)
    : told_(told != nullptr ? told : &ownTold_), year_(year), folder_(std::move(folder)) {}

JobBooking* JobBooking::Next() {
  if (nextLooked_) return next_.get();
  nextLooked_ = true;
  const int year = year_ != 0 ? year_ : static_cast<int>(rt::Val(shell::Glob().workingYear));
  if (year <= 0) return nullptr;
  const std::string next = std::to_string(year + 1);
  const std::string& dataFolder = shell::Glob().dataFolder;
  if (dataFolder.empty() || !data::YearMade(dataFolder, next)) return nullptr;
  next_ = std::make_unique<JobBooking>(told_, year + 1, shell::YearFolderOf(dataFolder, next));
  return next_.get();
}

UpcommResult JobBooking::ReserveNext(const JobCharge& c) {
  JobBooking* next = Next();
  if (next == nullptr) return UpcommResult::kBooked;
  const UpcommResult r = next->Reserve(c);
  return r == UpcommResult::kLocked || r == UpcommResult::kUnavailable ? r : UpcommResult::kBooked;
}

JobBooking::~JobBooking() {
  if (jobs_) data::UNLOCKR(*jobs_);
  if (rows_) data::UNLOCKR(*rows_);
  if (parts_) data::UNLOCKR(*parts_);
}

JobBooking::Target JobBooking::TargetOf(const JobCharge& c) {
  Target t;
  t.composition = c.tipo == "V";
  if (!t.composition && c.side == "V") {
    t.output = true;
    return t;
  }
  if (t.composition) {
    t.order = "PROT";
    t.key = JobKey(c.comprot, kRowsKeyWidth) + CompositionRow(c.descr);
    return t;
  }
  const std::string code = PartCode(c.code);
  if (rt::AllTrim(code).empty()) {
    t.order = "CODVOCE";
    t.key = JobKey(c.comprot, kPartsKeyWidth) + rt::PadR(c.tipo, 1) + rt::PadR(c.descr, kDescrWidth);
  } else {
    t.order = "CODICE";
    t.key = JobKey(c.comprot, kPartsKeyWidth) + rt::PadR(code, kPartsKeyWidth);
  }
  return t;
}

UpcommResult JobBooking::Open(bool composition) {
  if (composition) {
    if (!rows_) rows_ = std::make_unique<COMMVO>(folder_);
    return rows_->IsOpen() && rows_->SetOrder("PROT") ? UpcommResult::kBooked : UpcommResult::kUnavailable;
  }
  if (!parts_) parts_ = std::make_unique<COMMPA>(folder_);
  return parts_->IsOpen() ? UpcommResult::kBooked : UpcommResult::kUnavailable;
}

uint32_t JobBooking::Find(const Target& t) {
  data::DataTable& table = t.composition ? static_cast<data::DataTable&>(*rows_) : *parts_;
  if (!table.SetOrder(t.order)) return 0;
  if (!table.Seek(db::Value(t.key)) || table.Eof()) return 0;
  return table.RecNo();
}

UpcommResult JobBooking::Hold(std::string_view comprot) {
  if (rt::AllTrim(comprot).empty()) return UpcommResult::kSkipped;
  const std::string job = JobKey(comprot, kRowsKeyWidth);
  if (held_.contains(job)) return UpcommResult::kBooked;
  if (gone_.contains(job)) return UpcommResult::kGone;
  if (!jobs_) jobs_ = std::make_unique<COMMESSE>(folder_);
  switch (HoldJobOrder(*jobs_, job)) {
    case JobHold::kHeld:
      held_.insert(job);
      return UpcommResult::kBooked;
    case JobHold::kGone:
      gone_.insert(job);
      return UpcommResult::kGone;
    case JobHold::kLocked:
      return UpcommResult::kLocked;
    case JobHold::kUnavailable:
      break;
  }
  return UpcommResult::kUnavailable;
}

bool JobBooking::TellGone(std::string_view comprot) {
  const std::string job = JobKey(comprot, kRowsKeyWidth);
  return gone_.contains(job) && told_->insert(job).second;
}

UpcommResult JobBooking::Reserve(const JobCharge& c) {
  const UpcommResult r = ReserveHere(c);
  return r == UpcommResult::kBooked ? ReserveNext(c) : r;
}

UpcommResult JobBooking::ReserveHere(const JobCharge& c) {
  if (const UpcommResult r = Hold(c.comprot); r != UpcommResult::kBooked) return r;
  const Target t = TargetOf(c);
  if (t.output) return UpcommResult::kSkipped;
  if (const UpcommResult r = Open(t.composition); r != UpcommResult::kBooked) return r;
  data::DataTable& table = t.composition ? static_cast<data::DataTable&>(*rows_) : *parts_;
  const uint32_t recno = Find(t);
  if (recno == 0) {
    if (t.composition) return UpcommResult::kSkipped;
    // The row is made under the file lock, so nobody else can make it too.
    if (partsFileLocked_) return UpcommResult::kBooked;
    if (!data::RetryFor(kLockSeconds, [this] { return parts_->FLock(); })) return UpcommResult::kLocked;
    partsFileLocked_ = true;
    return UpcommResult::kBooked;
  }
  if (table.IsLocked(recno) || (partsFileLocked_ && !t.composition)) return UpcommResult::kBooked;
  return data::LOCKRR(table, kLockSeconds, recno) ? UpcommResult::kBooked : UpcommResult::kLocked;
}

bool JobBooking::MadeByJobOrder(const JobCharge& c) {
  const std::string key = JobKey(c.comprot, kPartsKeyWidth) + PartCode(c.code);
  if (const auto known = madeBy_.find(key); known != madeBy_.end()) return known->second;
  return madeBy_.emplace(key, InTreeAsMade(c, folder_)).first->second;
}

double JobBooking::ProducedOf(const JobCharge& c, uint32_t recno) {
  if (c.made && c.madeBack) {
    const double back = rt::Round(*c.madeBack - *c.made, kQtaDecimals);
    if (c.qty > 0) return std::clamp(back, 0.0, c.qty);
    if (c.qty < 0) return std::clamp(back, c.qty, 0.0);
    return 0;
  }
  if (c.qty > 0) return MadeByJobOrder(c) ? c.qty : 0;
  if (c.qty == 0) return 0;
  double made = 0;
  if (c.made) {
    made = *c.made;
  } else if (recno != 0) {
    parts_->GoTo(recno);
    made = parts_->I_GIAC();
  }
  return -rt::Round(std::min(-c.qty, std::max(0.0, made)), kQtaDecimals);
}

std::optional<double> JobBooking::MadeAfter(const JobCharge& c) {
  if (!InternalLoad(c) || TargetOf(c).composition || !c.made) return std::nullopt;
  // A job order gone meanwhile takes no charge: the line's count stays.
  if (gone_.contains(JobKey(c.comprot, kRowsKeyWidth))) return c.made;
  return std::max(0.0, rt::Round(*c.made + ProducedOf(c, 0), kQtaDecimals));
}

UpcommResult JobBooking::Book(const JobCharge& c) {
  if (const UpcommResult r = Reserve(c); r != UpcommResult::kBooked) return r;
  const UpcommResult r = BookHere(c);
  // The next year's copy, reserved with the rest, takes what was written here.
  if (r == UpcommResult::kBooked && next_) next_->Book(c);
  return r;
}

UpcommResult JobBooking::BookHere(const JobCharge& c) {
  const Target t = TargetOf(c);
  if (t.output) return UpcommResult::kSkipped;
  uint32_t recno = Find(t);
  // What the job order made, loaded into stock, counts as produced and
  // costs nothing more; anything else loaded back is material returned,
  // and its value leaves the spend with it. A load is judged by the tree
  // as it stands. A load taken back (deleted or lowered) is split by what
  // its line counted as produced: produced up to that, the rest returned
  // at the line's value, so that taking back every load undoes what their
  // bookings did even when the tree changed in between.
  double qty = c.qty;
  double cost = c.cost;
  double producedQty = 0;
  if (InternalLoad(c) && !t.composition) {
    producedQty = ProducedOf(c, recno);
    const double returnedQty = rt::Round(c.qty - producedQty, kQtaDecimals);
    double returnedCost = c.cost;
    if (c.qty != 0) {
      returnedCost = c.cost * returnedQty / c.qty;
    } else if (c.made) {
      // A value changed: only what the line returned was spent at it.
      if (c.lineQty != 0) returnedCost = c.cost * (c.lineQty - std::min(*c.made, c.lineQty)) / c.lineQty;
    } else if (recno != 0) {
      parts_->GoTo(recno);
      if (parts_->I_GIAC() > 0) returnedCost = 0;  // a value changed on a produced load: no spend
    }
    qty = producedQty - returnedQty;
    cost = -returnedCost;
  }
  if (t.composition) {
    if (recno == 0) return UpcommResult::kSkipped;
    COMMVO& r = *rows_;
    r.GoTo(recno);
    return r.QTAOK(rt::Round(r.QTAOK() + qty, kQtaDecimals)) && r.Commit() ? UpcommResult::kBooked : UpcommResult::kUnavailable;
  }
  COMMPA& p = *parts_;
  if (recno == 0) {
    const std::string code = PartCode(c.code);
    if (!p.Append() || !p.CODICE(JobKey(c.comprot, kPartsKeyWidth)) || !p.COMPON(code) || !p.DESCRIZ(c.descr) ||
        !p.TIPO(c.tipo) || !p.UM(c.unit) || !p.Commit()) {
      return UpcommResult::kUnavailable;
    }
    recno = p.RecNo();
  }
  p.GoTo(recno);
  const double qtae = rt::Round(p.QTAE() + qty, kQtaDecimals);
  // The cost is the sum of what the lines charged, also where the quantity
  // passes through zero (material returned at another value than it came
  // at): clearing it there would leave a later deletion the wrong cost.
  const double costoe = rt::Round(p.COSTOE() + cost, kCostDecimals);
  // A line that keeps its own count holds its production there: the part
  // holds only what lines without one produced, so that taking one of
  // those back never counts as produced what a counted line made.
  const double made = c.made ? p.I_GIAC() : rt::Round(p.I_GIAC() + producedQty, kQtaDecimals);
  return p.QTAE(qtae) && p.COSTOE(costoe) && p.I_GIAC(made) && p.Commit() ? UpcommResult::kBooked
                                                                          : UpcommResult::kUnavailable;
}

UpcommResult UPCOMM(const JobCharge& c) {
  JobBooking booking;
  return booking.Book(c);
}

UpcommResult UPCOMM(std::string_view side, std::string_view kind, std::string_view comprot, std::string_view tipo,
                    std::string_view code, std::string_view descr, std::string_view unit, double qty, double cost) {
  return UPCOMM(JobCharge{std::string(side), std::string(kind), std::string(comprot), std::string(tipo),
                          std::string(code), std::string(descr), std::string(unit), qty, cost});
}

std::vector<std::pair<std::string, std::string>> COMVENMAT(std::string_view comprot) {
  std::vector<std::pair<std::string, std::string>> list;
  COMMPA_V nodes({}, true, true);
  COMMPA_V children({}, true, true);
  if (!nodes.IsOpen() || !children.IsOpen() || !nodes.SetOrder("PROPRI") || !children.SetOrder("PROPRI")) return list;
  const std::string job = JobKey(comprot, kPartsKeyWidth);
  nodes.OrderScope(db::DbServer::kTop, db::Value(job));
  nodes.OrderScope(db::DbServer::kBottom, db::Value(job));
  for (nodes.GoTop(); !nodes.Eof(); nodes.Skip()) {
    char cls = '3';
    if (nodes.PROPRI() == kRootParent) {
      cls = '1';
    } else if (children.Seek(db::Value(job + nodes.IDENTI())) && !children.Eof()) {
      cls = '2';
    } else if (nodes.TIPO() == "P") {
      cls = '4';
    }
    list.emplace_back(std::string(1, cls) + nodes.COMPON(), nodes.DESCRIZ());
  }
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // A component used twice in the tree is offered once; two components
  // that only share a description are both offered.
  list.erase(std::unique(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
             list.end());
  return list;
}

}  // namespace plant
