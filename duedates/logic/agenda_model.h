// What the agenda window shows of TODO, without widgets: the tree of nodes
// (all entries, open, settled, one node per category under each state), the
// order and scope each node lists its entries in, the rows of a node with
// their icon, and the row a date seek lands on.
//
// Contract:
// - Node keys: "TODO_ROOT", "TODO_APERTE", "TODO_EVASE", and the state letter
//   + the category without trailing blanks. A state node exists when the
//   table had an entry of that state when the tree was built.
// - A category node lists exactly its state and its whole 20-character
//   category: "Ri" never lists "Ri.Ba.".
// - Rows list in date and time order, or, sorted by memo text, by action,
//   subject, number, date and time; equal keys in record order.
// - The table's order and scope are left as the listing set them, as the
//   agenda relies on; its record is the caller's to position.
#ifndef ZUBO_DUEDATES_LOGIC_AGENDA_MODEL_H_
#define ZUBO_DUEDATES_LOGIC_AGENDA_MODEL_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/date.h"

namespace duedates {

class TODO;

inline constexpr std::string_view kRootNode = "TODO_ROOT";
inline constexpr std::string_view kOpenNode = "TODO_APERTE";
inline constexpr std::string_view kSettledNode = "TODO_EVASE";

struct AgendaNode {
  std::string key;
  std::string caption;
  std::string parent;  // "" for the root
};

// The whole tree, in the order the nodes are added: root, "Aperte" and its
// categories, "Evase" and its categories.
std::vector<AgendaNode> BuildTree(TODO& todo);

// The node a change of the current entry calls for when the tree lacks it
// (its category node under its state node); nullopt for an entry without
// category.
std::optional<AgendaNode> CategoryNodeOf(TODO& todo);

// Row icons, numbered as the list's image list.
enum class RowIcon { kBlank = 1, kPayable = 2, kReceivable = 3, kSettled = 4, kItems = 5 };

struct AgendaRow {
  uint32_t recno = 0;
  rt::Date date;
  std::string time;
  std::string text;    // AZSCAD
  std::string amount;  // Italian, 2 decimals; "" when not above zero
  RowIcon icon = RowIcon::kBlank;
  bool settled = false;
};

// Sets the node's order (by date, or by memo text) and scope on `todo`.
void SetNodeOrder(TODO& todo, std::string_view node, bool byText);

// The rows of a node.
std::vector<AgendaRow> BuildRows(TODO& todo, std::string_view node, bool byText);

// The index of the first row of `date` or of the next later date that has
// entries in the node; nullopt past the last. The table's order and scope
// must be the node's by date.
std::optional<size_t> SeekDateRow(TODO& todo, std::string_view node, const rt::Date& date,
                                  const std::vector<AgendaRow>& rows);

RowIcon IconOf(std::string_view ok, const std::string& rifact, double amount, bool payable);

}  // namespace duedates

#endif  // ZUBO_DUEDATES_LOGIC_AGENDA_MODEL_H_
