// The chart of accounts as the chart window shows it, without widgets: the
// tree of sides, masters and sub-masters, the list of the accounts of a node,
// and the deletion of an account.
//
// Node names: "P" and "E" for the two sides, side + DES_MASTRO (31
// characters) for a master, side + DES_MASTRO + DES_STRINO (61) for a
// sub-master, all in upper case; the length tells the level. A node key is
// the side followed by the code prefix of the node ("P", "P 5", "P 5. 1").
#ifndef ZUBO_ACCOUNTS_CHART_LOGIC_H_
#define ZUBO_ACCOUNTS_CHART_LOGIC_H_

#include <string>
#include <vector>

#include "accounts/pdc.h"

namespace accounts {

struct ChartNode {
  std::string name;
  std::string label;
  std::vector<ChartNode> children;
};

// The two sides ("P" "Patrimoniale", then "E" "Economico") with their
// masters and sub-masters in code order. Leaves `list` in order CODICE
// without scope, at its end.
std::vector<ChartNode> BuildChartTree(PDC& list);

// Node names of the master and of the sub-master of the current record.
std::string MasterNodeName(const PDC& list);
std::string SubMasterNodeName(const PDC& list);

// Limits `list` to the accounts of a node, in code order, the first current;
// returns the node key (blank when the node has no account).
std::string SelectNode(PDC& list, const std::string& nodeName);

// True while an account of side `pe` has a code beginning with `prefix`.
bool HasAccountUnder(const std::string& pe, const std::string& prefix, const std::string& folder = {});

enum class DeleteOutcome { kNone, kDeleted, kRefused, kNotConfirmed, kInUse, kFailed };

// ELIMINA: deletes the current account of `list` after the checks (not in
// any journal line, not named by the accounting parameters) and the user's
// confirmation, clearing the link of every customer and supplier that holds
// it. All or nothing: when any linked subject cannot be locked, nothing
// changes and the user is told. Messages go through the message sink.
DeleteOutcome DeleteAccount(PDC& list);

}  // namespace accounts

#endif  // ZUBO_ACCOUNTS_CHART_LOGIC_H_
