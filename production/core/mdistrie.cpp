/*
 * Carries a change of one node's quantity through a structure tree into the flat component list.
 * MDISTRIE explodes the changed node's subtree with PARTCOM, merges it into one change per
 * component, takes its locks, lets the caller's fill write the node, and only then recounts. The
 * recount runs through TreeQuantity, which weighs each node of a component by MULTROOT, and ends
 * in MakeFlatRow or PutFlatQuantity. All of them work on the tables' current order, scope and
 * record, so the sequence of these calls matters.
 */
#include "production/core/mdistrie.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/globals.h"
#include "data/lockr.h"
#include "data/retry_clock.h"
#include "items/core/items.h"
#include "production/core/node_id.h"
#include "production/core/partcom.h"

namespace production {
namespace {

constexpr unsigned kRollLockSeconds = 3;
constexpr int kFlatDecimals = 3;
constexpr char kNotUpdated[] = "La q.tà dei sottocomponenti non è stata aggiornata!";

// Both halves of the key are padded to 20, so a trimmed and a padded component find the same row.
// The list must already be on order "CODICE"; on success it stands on the row.
bool SeekFlat(data::DataTable& flat, const std::string& root, std::string_view compon) {
  flat.Seek(db::Value(root + rt::PadR(rt::RTrim(compon), kCodeWidth)));
  return flat.Found() && !flat.Eof();
}

// Kinds B and C have no row in the flat list, so they are neither recounted nor made. The kind
// must come in trimmed.
bool HasFlatRow(std::string_view kind) { return kind != "B" && kind != "C"; }

}  // namespace

// Climbs from the current node through PROPRI. A node whose parent has QTA 2 and whose grandparent
// has QTA 3 gets 6; its own quantity is not part of it.
RootMultiplier MULTROOT(data::DataTable& nodes, std::string_view code) {
  const std::string root = RootCode(code);
  const uint32_t recno = nodes.RecNo();
  const int order = nodes.IndexOrd();
  const db::Value top = nodes.OrderInfo(db::DbServer::kTop);
  nodes.SuspendNotification();
  RootMultiplier r;
  // The start node counts as met, so a chain leading back to it ends as well.
  std::unordered_set<std::string> met{nodes.Text("IDENTI")};
  nodes.SetOrder("IDENTI");
  while (!IsRoot(nodes.Text("PROPRI"))) {
    const std::string parent = nodes.Text("PROPRI");
    if (!met.insert(parent).second || !nodes.Seek(db::Value(root + parent))) break;
    // An ancestor with a zero or negative quantity is passed over, since multiplying by it would
    // wipe out the whole branch.
    if (nodes.Num("QTA") > 0) r.multiplier *= nodes.Num("QTA");
  }
  r.owner = rt::Upper(nodes.Def().symbol) == "DIST_V" ? std::string(code) : nodes.Text("COMPON");
  nodes.SetOrder(order);
  // Only the top scope was saved: the scope is taken to be one key at both ends, as ScopeTo sets
  // it. The order goes back first because the scope belongs to it.
  const std::string topText = std::holds_alternative<std::string>(top) ? std::get<std::string>(top) : "";
  nodes.OrderScope(db::DbServer::kTop, topText);
  nodes.OrderScope(db::DbServer::kBottom, topText);
  nodes.GoTo(recno);
  nodes.ResetNotification();
  return r;
}

// The field test comes first because a list without QTAE must not be asked for it. Rounding makes
// a rest such as 0.0004 count as nothing charged.
bool ChargedRow(const data::DataTable& flat) {
  return flat.FieldPos("QTAE") > 0 && (rt::Round(flat.Num("QTAE"), kFlatDecimals) != 0 || rt::Round(flat.Num("COSTOE"), 2) != 0);
}

// A component held by one node with QTA 2 under a multiplier of 3 and by another directly under
// the product with QTA 1 counts 7.
std::optional<TreeCount> TreeQuantity(data::DataTable& nodes, std::string_view code, std::string_view compon) {
  const std::string root = RootCode(code);
  std::vector<uint32_t> holders;
  nodes.SetOrder("COCOMP");
  ScopeTo(nodes, root + rt::PadR(rt::RTrim(compon), kCodeWidth));
  // The record numbers are collected before any weighing, because the climb to the root changes
  // order and record and would derail this loop.
  for (nodes.GoTop(); !nodes.Eof(); nodes.Skip()) holders.push_back(nodes.RecNo());
  if (holders.empty()) return std::nullopt;
  nodes.SetOrder("IDENTI");
  // MULTROOT puts this order and scope back after each climb, so they hold for the whole loop.
  ScopeTo(nodes, root);
  TreeCount count;
  for (const uint32_t recno : holders) {
    nodes.GoTo(recno);
    const double contribution = OwnQuantity(nodes) * MULTROOT(nodes, code).multiplier;
    count.quantity += contribution;
    if (rt::AllTrim(nodes.Text("TIPO")) == "P") count.stepCost += contribution * StepUnitCost(nodes);
  }
  return count;
}

// Dividing by the stored quantity keeps the row's total exact: a count of 1.3333 costing 40 is
// stored as 1.333, and 40 / 1.333 times 1.333 is 40 again.
double StepRowCost(const TreeCount& count) {
  const double stored = rt::Round(count.quantity, kFlatDecimals);
  return stored > 0 ? count.stepCost / stored : 0;
}

void PutFlatQuantity(data::DataTable& flat, const std::optional<TreeCount>& count) {
  const double rounded = count ? rt::Round(count->quantity, kFlatDecimals) : 0;
  if (rounded > 0) {
    flat.PutNum("QTA", rounded);
    // A rounded quantity above 0 can only come from a count that exists, so `count` may be
    // dereferenced here.
    if (rt::AllTrim(flat.Text("TIPO")) == "P") flat.PutNum("COSTO_ULT", StepRowCost(*count));
  } else if (ChargedRow(flat)) {
    flat.PutNum("QTA", 0);  // what was charged to the job order stays
  } else {
    flat.Delete();
  }
  flat.Commit();
}

bool MakeFlatRow(data::DataTable& flat, std::string_view code, std::string_view compon, double qty) {
  items::ITEMS it({}, true, true);
  if (!it.IsOpen() || !it.SetOrder("CODICE")) return false;
  it.Seek(db::Value(rt::PadR(rt::RTrim(compon), kCodeWidth)));
  if (!it.Found() || it.Eof()) return false;
  const bool timedStep = rt::AllTrim(it.TIPO()) == "P" && it.H();
  const double hourCost = shell::Glob().settings.oraSt;
  // Each cost falls back on the other: with COSTO_ULT 0 and VALOR_M 5 both become 5.
  const double last = timedStep ? hourCost : (it.COSTO_ULT() > 0 ? it.COSTO_ULT() : it.VALOR_M());
  const double average = timedStep ? hourCost : (it.VALOR_M() > 0 ? it.VALOR_M() : last);
  if (!flat.Append()) return false;
  flat.PutText("CODICE", RootCode(code));
  flat.PutText("COMPON", it.CODICE());
  flat.PutText("DESCRIZ", it.DESCRIZ());
  flat.PutText("UM", it.UNITA());
  flat.PutNum("QTA", rt::Round(qty, kFlatDecimals));
  flat.PutText("TIPO", it.TIPO());
  flat.PutNum("COSTO_ULT", last);
  if (flat.FieldPos("COSTO_MED") > 0) flat.PutNum("COSTO_MED", average);
  if (flat.Commit()) return true;
  // The appended row is taken out again when its commit fails, so that a false result leaves no
  // half-made row.
  flat.Delete();
  flat.Commit();
  return false;
}

// PARTCOM gets `old` as the node's own quantity and `delta` times `multiplier` as its rolled one:
// a delta of 2 under a multiplier of 3 gives 6, and a child with own quantity 4 gives 24. These
// rolled changes only decide whether a missing row is needed; the quantities written come from a
// fresh count.
RollDown MDISTRIE(data::DataTable& nodes, data::DataTable& flat, std::string_view code, double old, double delta,
                  double multiplier, std::optional<double> cost, const NodeFill& fill) {
  const std::string root = RootCode(code);
  const std::vector<ExplosionRow> rows =
      PARTCOM(nodes, nullptr, code, old, delta, multiplier, false, ExplodeMode::kSubtree);
  flat.SetOrder("CODICE");
  // One change per component: a component met twice below the node moves
  // its one row by both contributions.
  struct FlatChange {
    std::string compon;
    std::string kind;
    double delta = 0;
    uint32_t recno = 0;  // 0: no row yet
  };
  std::vector<FlatChange> changes;
  std::unordered_map<std::string, size_t> byCompon;
  for (const ExplosionRow& r : rows) {
    const std::string compon = rt::RTrim(r.compon);
    // Row 0 is the changed node, so changes[0] is its component; the new cost below relies on
    // that.
    const auto [it, fresh] = byCompon.emplace(compon, changes.size());
    if (fresh) changes.push_back({compon, r.kind, 0, 0});
    changes[it->second].delta += r.rolled;
  }
  // Every step below the node works its parent's units: plain and
  // time-based steps alike take their new multiplier.
  std::vector<uint32_t> steps;
  // The changed node itself is skipped: its multiplier depends on its ancestors, not on its own
  // quantity.
  for (size_t i = 1; i < rows.size(); ++i) {
    if (rows[i].kind == "P") steps.push_back(rows[i].recno);
  }
  RollDown out;
  // Used only before the first write, so giving the locks back is enough to undo everything. The
  // tree ends on the changed node.
  const auto refuse = [&](data::DataTable& t, uint32_t recno) {
    out.refusal = data::InUseMessage(std::string(kNotUpdated) + "\rIl riepilogo è utilizzato da un altro operatore.",
                                     t, recno);
    data::UNLOCKR(flat);
    data::UNLOCKR(nodes);
    nodes.SetOrder("IDENTI");
    nodes.GoTo(rows[0].recno);
    return out;
  };
  // The nodes first, then the flat list: the order every writer of a tree
  // takes its locks in, so that two workstations never hold one each.
  if (!data::LOCKRR(nodes, kRollLockSeconds, rows[0].recno)) return refuse(nodes, rows[0].recno);
  for (const uint32_t s : steps) {
    if (!data::LOCKRR(nodes, kRollLockSeconds, s)) return refuse(nodes, s);
  }
  bool make = false;
  for (FlatChange& c : changes) {
    if (SeekFlat(flat, root, c.compon)) {
      c.recno = flat.RecNo();
    } else if (c.delta > 0 && HasFlatRow(c.kind)) {
      make = true;
    }
  }
  // A row made again is looked up once more under the file lock, so that two
  // workstations never make two rows of one component.
  if (make) {
    if (!data::RetryFor(kRollLockSeconds, [&flat] { return flat.FLock(); })) return refuse(flat, 0);
    // A row another workstation made since the first look is taken over here instead of being made
    // twice.
    for (FlatChange& c : changes) {
      if (c.recno == 0 && SeekFlat(flat, root, c.compon)) c.recno = flat.RecNo();
    }
  }
  for (const FlatChange& c : changes) {
    if (c.recno != 0 && !data::LOCKRR(flat, kRollLockSeconds, c.recno)) return refuse(flat, c.recno);
  }
  // Everything is held: write.
  if (fill) {
    nodes.GoTo(rows[0].recno);
    // The node must hold its new quantity before the recount, which reads it from the tree.
    if (!fill(nodes) || !nodes.Commit()) {
      out.refusal = "Il componente non è stato salvato.";
      data::UNLOCKR(flat);
      data::UNLOCKR(nodes);
      return out;
    }
  }
  // Each row is counted again from the tree as it now stands.
  for (size_t i = 0; i < changes.size(); ++i) {
    const FlatChange& c = changes[i];
    if (!HasFlatRow(c.kind)) continue;
    const std::optional<TreeCount> count = TreeQuantity(nodes, code, c.compon);
    const bool newCost = i == 0 && cost && *cost > 0;
    if (c.recno == 0) {
      // Without a row, a count that rounds to 0 needs none.
      if (!count || rt::Round(count->quantity, kFlatDecimals) <= 0 ||
          !MakeFlatRow(flat, code, c.compon, count->quantity)) {
        continue;
      }
    } else {
      flat.GoTo(c.recno);
    }
    // The given cost goes in before PutFlatQuantity, which then overwrites it on a step's row with
    // the cost of its nodes.
    if (newCost) flat.PutNum("COSTO_ULT", *cost);
    PutFlatQuantity(flat, count);
  }
  // TreeQuantity can end on order "COCOMP", and may not have run at all, so order and scope are
  // set anew for the climbs.
  nodes.SetOrder("IDENTI");
  ScopeTo(nodes, root);
  for (const uint32_t s : steps) {
    nodes.GoTo(s);
    nodes.PutNum("QTAL", rt::Round(MULTROOT(nodes, code).multiplier, kFlatDecimals));
    nodes.Commit();
  }
  // Both tables are unlocked before either result is tested, so a failure on one does not leave
  // the other locked.
  const bool flatWritten = data::UNLOCKR(flat);
  const bool nodesWritten = data::UNLOCKR(nodes);
  nodes.SetOrder("IDENTI");
  nodes.GoTo(rows[0].recno);
  if (!flatWritten || !nodesWritten) {
    out.refusal = data::UnlockFailureText(flatWritten ? nodes : flat);
    return out;
  }
  out.written = true;
  return out;
}

}  // namespace production
