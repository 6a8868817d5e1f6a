/*
 * Explodes a structure tree into priced rows and works out what its steps cost in hours and money.
 * PARTCOM walks the tree level by level, taking each node's amount from OwnQuantity and a step's
 * price from StepUnitCost. A step with hours or a duration of its own is reckoned by those, and
 * one without falls back on its item card, in StepUnitCost as in StepHours. RICALCOLA adds
 * StepHours up over a set of steps, while CALC_OREST derives standard hours from the resources
 * chosen.
 */
#include "production/core/partcom.h"

#include <memory>
#include <unordered_set>

#include "base/globals.h"
#include "items/core/items.h"
#include "items/core/ore.h"
#include "plant/dist_v.h"
#include "plant/maccop.h"
#include "plant/maccut.h"
#include "platform/rt/number.h"
#include "production/core/node_id.h"

namespace production {
namespace {

bool IsNone(std::string_view resource) { return rt::RTrim(resource) == plant::kNoResource; }

// A time-based step counts its hours by its duration; a plain one by its
// own standard hours per piece, which a step added without its detail lacks.
bool HasOwnHours(const data::DataTable& step) { return step.Flag("H") || rt::Round(step.Num("OREST"), 3) != 0; }

// One unit of an item at the cost its card shows (the average value, else
// the last cost); 0 for a code the item table does not hold.
// The item card of `compon`, read-only; false when the table lacks it.
bool SeekCard(items::ITEMS& it, std::string_view compon) {
  if (!it.IsOpen() || !it.SetOrder("CODICE")) return false;
  it.Seek(db::Value(rt::PadR(rt::RTrim(compon), kCodeWidth)));
  return it.Found() && !it.Eof();
}

// The card's average value wins when above 0; with VALOR_M 0 and COSTO_ULT 7 the result is 7.
double CardUnitCost(std::string_view compon) {
  items::ITEMS it({}, true, true);
  if (!SeekCard(it, compon)) return 0;
  return it.VALOR_M() > 0 ? it.VALOR_M() : it.COSTO_ULT();
}

}  // namespace

// A time-based node lasting 1.5 hours with OREST 2 has an own quantity of 3, and its QTA is not
// looked at.
double OwnQuantity(const data::DataTable& tree) {
  if (tree.Flag("H")) return items::ORE2DECI(tree.Text("DURATA")) * tree.Num("OREST");
  return tree.Num("QTA");
}

// `first` is the start node's own quantity and `second` times `third` its rolled one; the two
// synthetic modes ignore all three. A `flat` passed for pricing must already be on an order keyed
// by code and component, as it is searched without setting one.
std::vector<ExplosionRow> PARTCOM(data::DataTable& tree, data::DataTable* flat, std::string_view code, double first,
                                  double second, double third, bool pricing, ExplodeMode mode) {
  const std::string root = RootCode(code);
  tree.SetOrder("PROPRI");
  std::vector<ExplosionRow> rows;
  const bool synthetic = mode == ExplodeMode::kProduct || mode == ExplodeMode::kProductTop;
  if (synthetic) {
    // A rolled quantity of 1 makes each first-level node roll to its own quantity, and the root
    // parent value as identifier makes the loop below find those nodes as children.
    rows.push_back({0, "", 1, 0, plant::kRootParent, 0, 0, ""});
  } else {
    rows.push_back({tree.RecNo(), tree.Text("COMPON"), first, second * third, tree.Text("IDENTI"), 0, 0,
                    rt::AllTrim(tree.Text("TIPO"))});
  }
  const bool whole = mode == ExplodeMode::kProduct || mode == ExplodeMode::kSubtree;
  std::unordered_set<uint32_t> listed;
  if (!synthetic) listed.insert(rows[0].recno);
  // The list is also the queue: children appended here are visited later in the same loop, which
  // gives the level order. Without `whole` only the first row is expanded.
  for (size_t i = 0; i < rows.size() && (whole || i == 0); ++i) {
    const std::string key = root + rows[i].id;
    // Copied out because push_back may move the rows in memory, which would leave a reference to
    // rows[i] dangling.
    const double rolled = rows[i].rolled;
    tree.OrderScope(db::DbServer::kTop, key);
    tree.OrderScope(db::DbServer::kBottom, key);
    for (tree.GoTop(); !tree.Eof(); tree.Skip()) {
      if (!listed.insert(tree.RecNo()).second) continue;
      const double own = OwnQuantity(tree);
      // A parent rolled to 6 with a child of own quantity 4 gives the child 24.
      rows.push_back({tree.RecNo(), tree.Text("COMPON"), own, rolled * own, tree.Text("IDENTI"), 0, 0,
                      rt::AllTrim(tree.Text("TIPO"))});
    }
  }
  if (!pricing) return rows;
  std::unique_ptr<data::DataTable> parts;
  if (flat == nullptr) {
    parts = data::OpenTable("COMMPA", {}, true, true);
    // When the parts table cannot be opened, the rows are still returned, with their costs left at
    // 0.
    if (!parts || !parts->IsOpen() || !parts->SetOrder("CODICE")) return rows;
    // `parts` keeps owning the table until the function returns; `flat` only borrows it.
    flat = parts.get();
  }
  const char* second_cost = rt::Upper(flat->Def().symbol) == "COMMPA" ? "COSTOE" : "COSTO_MED";
  for (size_t i = 0; i < rows.size(); ++i) {
    ExplosionRow& r = rows[i];
    // The synthetic top row stands for the product, which has no row of its own.
    if (!(synthetic && i == 0)) {
      flat->Seek(db::Value(root + rt::PadR(r.compon, kCodeWidth)));
      if (flat->Found() && !flat->Eof()) {
        r.costLast = r.own * flat->Num("COSTO_ULT");
        r.costAvg = r.own * flat->Num(second_cost);
      }
      // A step costs its own standard hours, whatever another node of the
      // same step wrote into the flat row; a job order's effective cost is
      // what its work sheets charged.
      if (r.kind == "P" && tree.GoTo(r.recno)) {
        r.costLast = r.own * StepUnitCost(tree);
        // Compared as a string_view, since two char pointers would compare addresses. Outside
        // COMMPA the average follows the step's own hours too.
        if (second_cost != std::string_view("COSTOE")) r.costAvg = r.costLast;
      }
    }
    // Row 0 is priced first, so its own cost is already in place when the others are added to it.
    if (i > 0) {
      rows[0].costLast += r.costLast;
      rows[0].costAvg += r.costAvg;
    }
  }
  return rows;
}

// With an operator at 1 hour and a machine at 0.5 weighted by a setting of 0.4, the total is 1.2.
// The operator's part goes in unweighted and is also returned alone.
StandardHours CALC_OREST(std::string_view operatorName, std::string_view machine, std::string_view tool) {
  StandardHours h;
  if (!IsNone(operatorName)) {
    plant::MACCOP ops({}, true, true);
    if (ops.IsOpen() && ops.SetOrder(1)) {
      ops.Seek(db::Value(rt::PadR(rt::RTrim(operatorName), 30)));
      if (ops.Found() && !ops.Eof()) h.operatorHours = ops.OREST();
    }
    h.total = h.operatorHours;
  }
  plant::MACCUT res({}, true, true);
  if (res.IsOpen() && res.SetOrder(1)) {
    const auto hoursOf = [&res](const char* kind, std::string_view name) {
      // The key is the kind letter followed by the name padded to 30, so a machine and a tool of
      // the same name stay apart. A missing resource adds 0.
      res.Seek(db::Value(kind + rt::PadR(rt::RTrim(name), 30)));
      return res.Found() && !res.Eof() ? res.OREST() : 0.0;
    };
    if (!IsNone(machine)) h.total += hoursOf("M", machine) * shell::Glob().settings.oraStM;
    if (!IsNone(tool)) h.total += hoursOf("U", tool) * shell::Glob().settings.oraStU;
  }
  // With no resource chosen, or none that carries hours, one worked hour counts as one standard
  // hour.
  if (h.total == 0) {
    h.operatorHours = 1;
    h.total = 1;
  }
  h.total = rt::Round(h.total, 3);
  return h;
}

// At an hour cost of 30, a plain step with OREST 0.5 costs 15 per unit. A time-based step costs 30
// whatever its OREST, because OwnQuantity has already multiplied that in.
double StepUnitCost(const data::DataTable& step) {
  if (!HasOwnHours(step)) return CardUnitCost(step.Text("COMPON"));
  const int ora = step.FieldPos("ORA");
  const double copied = ora > 0 ? step.Num("ORA") : 0;
  const double hourCost = copied > 0 ? copied : shell::Glob().settings.oraSt;
  return (step.Flag("H") ? 1 : step.Num("OREST")) * hourCost;
}

// A plain step without OREST and with QTA 0.25 proposes 0.25; a time-based one proposes 1, as its
// QTA is left out.
double ProposedStandardHours(const data::DataTable& step) {
  if (rt::Round(step.Num("OREST"), 3) != 0) return step.Num("OREST");
  const double billed = step.Flag("H") ? 0 : rt::Round(step.Num("QTA"), 3);
  return billed > 0 ? billed : 1;
}

// A time-based step of 1.5 hours with OREST 2 and QTAL 4 gives 12.
std::optional<double> StepHours(const data::DataTable& step) {
  if (HasOwnHours(step)) {
    const double base = step.Flag("H") ? items::ORE2DECI(step.Text("DURATA")) : step.Num("QTA");
    return base * step.Num("OREST") * step.Num("QTAL");
  }
  items::ITEMS card({}, true, true);
  if (!SeekCard(card, step.Text("COMPON")) || rt::Round(card.OREST(), 3) == 0) return std::nullopt;
  // Here the card decides whether the step is time-based; for a plain card the node's QTA is still
  // the base.
  const double base = card.H() ? items::ORE2DECI(card.DURATA()) : step.Num("QTA");
  return base * card.OREST() * step.Num("QTAL");
}

// A step without known standard hours adds 0 to the standard total, yet its duration still counts
// as worked. Order and scope stay as the caller set them, since they choose the steps.
StepTotals RICALCOLA(data::DataTable& steps) {
  StepTotals t;
  const uint32_t recno = steps.RecNo();
  for (steps.GoTop(); !steps.Eof(); steps.Skip()) {
    t.standard += StepHours(steps).value_or(0);
    t.worked += items::ORE2DECI(steps.Text("DURATA")) * steps.Num("QTAL");
  }
  steps.GoTo(recno);
  t.standardText = rt::AllTrim(rt::Str(t.standard, 20, 2));
  t.workedText = items::DECI2ORE(t.worked);
  return t;
}

}  // namespace production
