// The changes of a structure tree that keep its flat list in step: a node
// added from a picked item (with a copy of the item's own bill when it is a
// product or complex item), a node removed with its subtree, a node's
// quantity changed. They serve the tree pane in both its settings: a
// product (DIST_V with DIST) and a job order (COMMPA_V with COMMPA).
//
// Contract:
// - All or nothing. A refusal (the product itself, a component under a node
//   with its own code or under one of its ancestors, anything under a
//   processing step) is decided before anything is written. Adding and
//   removing hold the file locks of the node table and of the flat list
//   (5 s each) across the look-up of the next identifier, of the flat rows
//   and every write, so two workstations never share an identifier or make
//   two rows of one component; a lock refused writes nothing.
// - The caller shows `message` (ERROR for a refusal, WARNING for a lock).
// - A change copies nothing into the bills that already hold the product:
//   each kept the copy it took when the product went in. The clerk is told
//   (`notice`, a WARNING shown after the change): a product or complex item
//   without a bill of its own brings an empty copy, its components counted
//   only once it is added again after its bill is made; a product's bill
//   changed while other bills hold it names those bills; a bill copied with
//   a sub-product whose copy lacks parts of that sub-product's own bill (it
//   went in before that bill was made or grew) names the sub-product and the
//   way to bring the parts in.
// - A quantity change locks the node, the flat rows and the nodes below it
//   before writing any (see MDISTRIE).
#ifndef ZUBO_PRODUCTION_CORE_BOM_NODES_H_
#define ZUBO_PRODUCTION_CORE_BOM_NODES_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "data/datatable.h"
#include "items/core/items.h"

namespace production {

inline constexpr char kSameObject[] =
    "Non è possibile inserire un componente all'interno di un oggetto identico !";
inline constexpr char kUnderStep[] = "Non è possibile inserire componenti all'interno di una lavorazione !";
inline constexpr char kTreeInUse[] = "Il complesso è utilizzato da un altro operatore!\rRiprovare la modifica più tardi.";

struct NodeChange {
  bool changed = false;
  bool locked = false;   // refused for a lock (a warning), not for a rule (an error)
  std::string message;
  std::string id;        // the identifier of the node added
  std::string notice;    // after a change: what the copies of bills leave out
};

// Where a new node goes: under the product (`parentId` empty) or under the
// node `parentId`. `ownerDescr` is the product's description (a step right
// under the product works on it).
struct NodeTarget {
  std::string code;
  std::string ownerDescr;
  std::string parentId;
};

// Adds the item `item` stands on. `nodes` is the tree table (DIST_V or
// COMMPA_V); the flat list of the same setting is opened here.
NodeChange AddNode(data::DataTable& nodes, const NodeTarget& target, const items::ITEMS& item);

// Removes the node `id` of `code` and its subtree, with the attachment
// records of every removed node (the files stay where the user keeps them).
NodeChange RemoveNode(data::DataTable& nodes, std::string_view code, std::string_view id);

// Sets the quantity of the node `id` (for a time-based node its standard
// hours) and rolls the change down into the flat list; `cost` above 0
// replaces the last cost of its flat row.
NodeChange SetNodeQuantity(data::DataTable& nodes, std::string_view code, std::string_view id, double qty,
                           double cost = 0);

// What the detail dialog of a node gives back.
struct NodeDetail {
  double qta = 0;          // a node that is not time-based: its quantity
  double orest = 0;        // a step: standard hours per hour (time-based) or per unit
  std::string durata;      // a step: its duration "h:mm"
  double cost = 0;         // above 0: the last cost of its flat row
  std::string notes;
  // Stored when given: a step's operator, machine and tool (empty: none),
  // a component's part number.
  std::optional<std::string> op, machine, tool;
  std::optional<std::string> pnum;
};

// Stores the detail of the node `id`: for a step its duration and standard
// hours, for a time-based node the quantity they make, else `qta`; the
// change rolls down into the flat list under the same locks.
NodeChange SaveNodeDetail(data::DataTable& nodes, std::string_view code, std::string_view id,
                          const NodeDetail& detail);

// The flat list that goes with a tree table (DIST for DIST_V, COMMPA for
// COMMPA_V), open on order "CODICE".
std::unique_ptr<data::DataTable> FlatListOf(const data::DataTable& nodes);

}  // namespace production

#endif  // ZUBO_PRODUCTION_CORE_BOM_NODES_H_
