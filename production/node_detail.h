// The detail dialog of a node (DETTI for a material, product or complex
// item; DETTP for a processing step): quantity, or duration and standard
// hours for a step, the unit cost and the notes. Its answer is stored by
// the node editor (SaveNodeDetail).
#ifndef ZUBO_PRODUCTION_NODE_DETAIL_H_
#define ZUBO_PRODUCTION_NODE_DETAIL_H_

#include <functional>
#include <optional>
#include <string>

#include "data/datatable.h"
#include "production/core/bom_nodes.h"

class QWidget;

namespace production {

// What the dialog starts from.
struct NodeDetailRequest {
  std::string caption;  // kind text - [code] description
  bool step = false;
  bool timed = false;
  std::string attachmentKey;  // the node's attached files
  NodeDetail values;
};

// The request for the node `nodes` stands on, with the cost of its flat row.
NodeDetailRequest DetailRequestOf(const data::DataTable& nodes, const std::string& code, bool jobOrder);

// Shows the dialog for the node `nodes` stands on; nullopt when abandoned.
std::optional<NodeDetail> RunNodeDetail(QWidget* owner, const data::DataTable& nodes, const std::string& code,
                                        bool jobOrder);

// Tests answer the dialog through this.
using NodeDetailRunner = std::function<std::optional<NodeDetail>(const NodeDetailRequest&)>;
void SetNodeDetailRunner(NodeDetailRunner runner);

}  // namespace production

#endif  // ZUBO_PRODUCTION_NODE_DETAIL_H_
