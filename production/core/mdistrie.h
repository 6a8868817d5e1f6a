// MULTROOT and MDISTRIE: a node's quantity counts per unit of its parent,
// the flat list (DIST, or a job order's COMMPA) per unit of the product.
// MULTROOT gives the multiplier of a node (the product of its ancestors'
// positive quantities) and its owner; MDISTRIE carries a change of one
// node's quantity into the flat rows of the node and of every node below
// it, and into the QTAL of every step below it, plain or time-based.
//
// A flat row holds the sum of its component's contributions over the whole
// tree (each node's own quantity times its multiplier), rounded once to
// three decimals when written (TreeQuantity): adding the rounded pieces
// again and again would leave a rest that no node explains. A step's row
// costs what its nodes cost, each at its own standard hours, so that the
// list's total is the cost report's even when the nodes of one step carry
// different hours.
//
// Contract:
// - MDISTRIE is all or nothing: it locks every flat row and every node it
//   will change (3 s each) before writing any; when one is held elsewhere
//   nothing is written, the locks it took are released and the result
//   names the holder. A row that falls to 0 or below is deleted, unless it
//   carries a job order's effective figures (ChargedRow): then its standard
//   quantity becomes 0 and what was charged stays; a positive
//   change of a material or step whose row is missing (deleted when it fell
//   to 0) makes the row again from the item.
// - A cost above 0 replaces COSTO_ULT of the changed node's own row only,
//   unless that row is a step's, whose cost follows its nodes.
// - Loops written by another program end every walk.
#ifndef ZUBO_PRODUCTION_CORE_MDISTRIE_H_
#define ZUBO_PRODUCTION_CORE_MDISTRIE_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "data/datatable.h"

namespace production {

struct RootMultiplier {
  double multiplier = 1;
  std::string owner;  // the code (product tree) or the top node's COMPON (job-order copy)
};

// The tree stands on the node, order "IDENTI"; tag and record are put back.
RootMultiplier MULTROOT(data::DataTable& nodes, std::string_view code);

struct RollDown {
  bool written = false;
  std::string refusal;  // the message when a record was held elsewhere
};

// Writes the changed node's own fields; runs under the same locks as the
// roll-down, so the node and the flat list change together or not at all.
using NodeFill = std::function<bool(data::DataTable& nodes)>;

// `nodes` stands on the changed node; `flat` is the open flat list. `old`
// is the node's old own quantity, `delta` the new one minus the old. Every
// lock of both tables is released on return.
RollDown MDISTRIE(data::DataTable& nodes, data::DataTable& flat, std::string_view code, double old, double delta,
                  double multiplier, std::optional<double> cost = std::nullopt, const NodeFill& fill = {});

// A component counted over the whole tree: the sum over its nodes of their
// own quantity times their multiplier, and for a step what those nodes cost,
// each at its own standard hours (StepUnitCost); both unrounded.
struct TreeCount {
  double quantity = 0;
  double stepCost = 0;
};

// The count of `compon` in the tree of `code`; nullopt when no node holds
// the component. The tree's order, scope and record are not kept.
std::optional<TreeCount> TreeQuantity(data::DataTable& nodes, std::string_view code, std::string_view compon);

// What one unit of a step's flat row costs: its nodes' cost over the row's
// quantity as stored (rounded once), so that the row's quantity times its
// cost is what the nodes cost, as the cost report adds them up; 0 when the
// row has nothing left.
double StepRowCost(const TreeCount& count);

// Writes the flat row the table stands on to `count` (the component's
// TreeQuantity): the quantity rounded once and, for a step, its cost
// (StepRowCost); a component without a node or with nothing left loses its
// row, unless the row carries charged figures (then 0).
void PutFlatQuantity(data::DataTable& flat, const std::optional<TreeCount>& count);

// Whether the flat row the table stands on holds effective figures charged
// to a job order (QTAE or COSTOE not 0); a product's list (DIST) never does.
bool ChargedRow(const data::DataTable& flat);

// A flat row made for `compon` of `code` from its item: description, unit,
// kind and costs (a time-based step's costs are the cost of one standard
// hour). `flat` is positioned on the appended, committed row; false when
// the item is missing or the append failed.
bool MakeFlatRow(data::DataTable& flat, std::string_view code, std::string_view compon, double qty);

}  // namespace production

#endif  // ZUBO_PRODUCTION_CORE_MDISTRIE_H_
