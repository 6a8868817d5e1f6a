/*
 * Works on the tree of nodes of a product or job order, where each node names its parent by
 * identifier. One routine reads the tree once and flattens it into costed rows sorted by their
 * chain of ancestors; the other finds the position for a new work step and moves the later steps
 * up by one. Both reposition the caller's table: the first leaves it on its own order and scope,
 * the second puts order, scope and record back before returning.
 */
#include "production/core/matricomp.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "data/lockr.h"
#include "production/core/node_id.h"
#include "production/core/partcom.h"

namespace production {
namespace {

constexpr unsigned kStepLockSeconds = 3;

// The position is stored as text; the step numbering below takes 0 to mean that no position was
// found.
long Position(const data::DataTable& t) { return static_cast<long>(rt::Val(rt::AllTrim(t.Text("ORDL")))); }

}  // namespace

std::vector<MatrixRow> MATRICOMP(data::DataTable& nodes, std::string_view code, bool jobOrder) {
  const std::string root = RootCode(code);
  nodes.SetOrder("CODPRO");
  ScopeTo(nodes, root);
  // One read of the product's nodes; parents are then found by identifier.
  struct Node {
    MatrixRow row;
    std::string id;
    std::string parent;
  };
  std::vector<Node> all;
  std::unordered_map<std::string, size_t> byId;
  std::unique_ptr<data::DataTable> flat =
      data::OpenTable(jobOrder ? "COMMPA" : "DIST", {}, true, true);
  // Without this table the rows are still built, only without the costs looked up in it.
  const bool flatOpen = flat && flat->IsOpen() && flat->SetOrder("CODICE");
  for (nodes.GoTop(); !nodes.Eof(); nodes.Skip()) {
    Node n;
    MatrixRow& r = n.row;
    r.compon = nodes.Text("COMPON");
    r.descr = rt::RTrim(nodes.Text("DESCRIZ"));
    const std::string pnum = rt::AllTrim(nodes.Text("PNUM"));
    if (!pnum.empty()) r.descr += " - " + pnum;
    r.um = nodes.Text("UM");
    r.qta = nodes.Num("QTA");
    r.kind = nodes.Text("TIPO");
    r.h = nodes.Flag("H");
    const std::string kind = rt::AllTrim(r.kind);
    const bool timed = r.h && kind != "I" && kind != "B";
    if (timed) {
      r.orest = nodes.Num("OREST");
      r.durata = nodes.Text("DURATA");
    } else if (kind == "P") {
      // A plain step costs its own standard hours per piece.
      r.cost = StepUnitCost(nodes);
    } else if (flatOpen) {
      // The key is fixed width, so the component code is padded; a code that isn't found leaves
      // the cost untouched.
      flat->Seek(db::Value(root + rt::PadR(r.compon, kCodeWidth)));
      if (flat->Found() && !flat->Eof()) r.cost = flat->Num("COSTO_ULT");
    }
    n.id = nodes.Text("IDENTI");
    n.parent = nodes.Text("PROPRI");
    // With a duplicate identifier the first node read stays the one that children resolve to.
    byId.emplace(n.id, all.size());
    all.push_back(std::move(n));
  }
  std::vector<MatrixRow> out;
  if (all.empty()) return out;
  size_t longest = 0;
  for (Node& n : all) {
    std::vector<std::string> up{n.id};
    std::unordered_set<std::string> met{n.id};
    std::string parent = n.parent;
    // Climbs from the node to the root. The set of identifiers already met ends the climb if
    // parents form a loop, and an unknown parent ends it too.
    while (!IsRoot(parent) && met.insert(parent).second) {
      const auto it = byId.find(parent);
      if (it == byId.end()) break;
      up.push_back(parent);
      parent = all[it->second].parent;
    }
    // The climb runs upwards, so it is reversed: node C under B under A gives the path A, B, C and
    // length 13.
    n.row.path.assign(up.rbegin(), up.rend());
    n.row.length = 10 + static_cast<int>(up.size());
    longest = std::max(longest, up.size());
  }
  for (Node& n : all) {
    n.row.path.resize(longest, plant::kRootParent);
    out.push_back(std::move(n.row));
  }
  // Paths compare identifier by identifier, which keeps nodes with the same ancestors together;
  // equal paths stay in reading order.
  std::stable_sort(out.begin(), out.end(), [](const MatrixRow& a, const MatrixRow& b) { return a.path < b.path; });
  return out;
}

std::optional<std::string> ORDLAV(data::DataTable& nodes, std::string_view code, std::string_view parent,
                                  std::string* refusal, bool fileLocked) {
  const std::string root = RootCode(code);
  const uint32_t recno = nodes.RecNo();
  const int order = nodes.IndexOrd();
  const db::Value topValue = nodes.OrderInfo(db::DbServer::kTop);
  const std::string topScope = std::holds_alternative<std::string>(topValue) ? std::get<std::string>(topValue) : "";
  // The order comes back first because the scope applies to the current order, and the record last
  // because setting a scope may move the cursor. Only the top limit was saved, so the scope is
  // rebuilt from that alone.
  const auto restore = [&] {
    nodes.SetOrder(order);
    ScopeTo(nodes, topScope);
    nodes.GoTo(recno);
  };
  long position = 0;
  std::string above = rt::PadR(parent, kCodeWidth);
  nodes.SetOrder("PROPRI");
  ScopeTo(nodes, root + above);
  // The new step follows the highest position among the parent's direct children: with 3 and 5
  // there, it gets 6.
  for (nodes.GoTop(); !nodes.Eof(); nodes.Skip()) position = std::max(position, Position(nodes));
  if (position > 0) {
    ++position;
  } else if (!IsRoot(above)) {
    // A step inside an assembly without steps of its own comes before the
    // steps of every assembly that contains it.
    long smallest = 0;
    std::unordered_set<std::string> met;
    // Each turn looks up the assembly to learn its parent, then scans that parent's children,
    // keeping the lowest step position over all levels climbed.
    while (!IsRoot(above) && met.insert(above).second) {
      nodes.SetOrder("IDENTI");
      ScopeTo(nodes, root);
      if (!nodes.Seek(db::Value(root + above))) break;
      above = nodes.Text("PROPRI");
      nodes.SetOrder("PROPRI");
      ScopeTo(nodes, root + above);
      for (nodes.GoTop(); !nodes.Eof(); nodes.Skip()) {
        if (rt::AllTrim(nodes.Text("TIPO")) != "P") continue;
        const long p = Position(nodes);
        if (smallest == 0 || p < smallest) smallest = p;
      }
    }
    position = smallest;
  }
  // Nothing found nearby: the step goes after the last one in this order, and if there is none
  // either it becomes number 1 with nothing to shift.
  if (position == 0) {
    nodes.SetOrder("TORDPROP");
    ScopeTo(nodes, root + "P");
    if (nodes.GoBottom() && !nodes.Eof()) position = Position(nodes) + 1;
  }
  if (position == 0) {
    restore();
    return StepPosition(1);
  }
  nodes.SetOrder("PROPRI");
  ScopeTo(nodes, root);
  // Record numbers are gathered before anything is written, so rewriting positions can't disturb
  // the scan.
  std::vector<uint32_t> later;
  for (nodes.GoTop(); !nodes.Eof(); nodes.Skip()) {
    if (Position(nodes) >= position) later.push_back(nodes.RecNo());
  }
  // All locks are taken before the first write, so a refused one returns nullopt with the
  // numbering unchanged. A caller that already holds the file lock skips this, and its lock is not
  // released below.
  for (uint32_t r : later) {
    if (fileLocked) break;
    if (!data::LOCKRR(nodes, kStepLockSeconds, r)) {
      if (refusal != nullptr) {
        *refusal = data::InUseMessage("La lavorazione è utilizzata da un altro operatore", nodes, r);
      }
      data::UNLOCKR(nodes);
      restore();
      return std::nullopt;
    }
  }
  for (uint32_t r : later) {
    nodes.GoTo(r);
    // Opens the gap: for new position 6, old steps 6 and 7 become 7 and 8. The caller still has to
    // store the returned position in its new step.
    nodes.PutText("ORDL", StepPosition(Position(nodes) + 1));
    nodes.Commit();
  }
  if (!fileLocked) data::UNLOCKR(nodes);
  restore();
  return StepPosition(position);
}

}  // namespace production
