// PARTCOM: the explosion of a structure tree (a product's DIST_V or a job
// order's COMMPA_V) into rows in level order, quantities multiplied down the
// tree, priced on request from a flat list (DIST: last and average cost;
// COMMPA: standard and effective cost). CALC_OREST: the standard hours one
// worked hour of a step counts for, from its operator, machine and tool.
// RICALCOLA: the hour totals of the steps a pane shows.
//
// Contract:
// - Nothing is written. PARTCOM leaves the tree on order "PROPRI", scoped to
//   the children of the last parent it visited; callers set what they need.
// - A node is listed once at most (by record number), so a tree with a loop
//   written by another program still ends.
// - Own quantity: a time-based node's duration in hours times its OREST,
//   any other node's QTA. Costs multiply the own quantity; row 1 ends with
//   its own cost plus every other row's.
#ifndef ZUBO_PRODUCTION_CORE_PARTCOM_H_
#define ZUBO_PRODUCTION_CORE_PARTCOM_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/datatable.h"

namespace production {

struct ExplosionRow {
  uint32_t recno = 0;     // the node's record; 0 in the synthetic top row
  std::string compon;     // COMPON; empty in the synthetic top row
  double own = 0;         // own quantity
  double rolled = 0;      // parent's rolled quantity times the own quantity
  std::string id;         // IDENTI (the root parent value in the synthetic top row)
  double costLast = 0;    // own quantity times last (or standard) cost; row 1: the total
  double costAvg = 0;     // own quantity times average (or effective) cost; row 1: the total
  std::string kind;       // TIPO
};

enum class ExplodeMode {
  kProduct = 0,       // synthetic top row, whole tree
  kProductTop = 1,    // synthetic top row, first level only
  kSubtree = 2,       // current node, whole subtree
  kChildren = 3,      // current node, its direct children only
};

// The own quantity of the tree's current node.
double OwnQuantity(const data::DataTable& tree);

// `flat` null with pricing: the job order's parts table COMMPA is opened.
std::vector<ExplosionRow> PARTCOM(data::DataTable& tree, data::DataTable* flat, std::string_view code, double first,
                                  double second, double third, bool pricing, ExplodeMode mode);

struct StandardHours {
  double operatorHours = 0;
  double total = 0;  // rounded to 3 decimals
};
StandardHours CALC_OREST(std::string_view operatorName, std::string_view machine, std::string_view tool);

// What one unit of a step node's own quantity costs, by the node's own
// standard hours: a plain step's standard hours per piece (OREST) at the
// hour's cost, a time-based step's standard hour (its quantity holds its
// standard hours). The hour's cost is the one a job order copied with the
// step (ORA), else the settings' one. A plain step never given standard
// hours (added without opening its detail) costs what its item card says
// one unit costs, as the bill's average cost counts it.
double StepUnitCost(const data::DataTable& step);

// The standard hours a work-sheet row proposes for the step node `step`:
// its own (OREST) when it has them; else one per worked hour for a
// time-based step and, for a plain step, its quantity in the bill (a step
// measured in hours holds its hours there), one when that is 0 too.
double ProposedStandardHours(const data::DataTable& step);

// RICALCOLA of a steps pane: over the steps `steps` holds in its current
// order and scope, the standard hours (StepHours, where known) and the
// worked hours (the
// duration's hours x QTAL, every step). The table's record is put back.
// The standard hours of the step `step` stands on: (the duration's hours
// when time-based, else QTA) x OREST x QTAL. A plain step never given its
// own standard hours takes those of its item card, by the same rule (the
// card's duration when the card is time-based); none when the card has
// none either (nullopt: nothing is shown, nothing summed). One rule for
// every pane and tab.
std::optional<double> StepHours(const data::DataTable& step);

struct StepTotals {
  double standard = 0;
  double worked = 0;
  std::string standardText;  // two decimals, decimal point, trimmed
  std::string workedText;    // DECI2ORE
};
StepTotals RICALCOLA(data::DataTable& steps);

}  // namespace production

#endif  // ZUBO_PRODUCTION_CORE_PARTCOM_H_
