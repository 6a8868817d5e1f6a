// The detail dialogs of a node: DETTP for a processing step (quantity or
// working time, time per unit, operator, machine and tool, the standard
// hours and costs that follow from them), DETTI for a material, product or
// complex item (quantity, presumed cost, part number). Both hold the notes
// and the node's attached files (the component item's own when the node
// has none). Their answer is stored by the node editor (SaveNodeDetail).
#ifndef ZUBO_PRODUCTION_NODE_DETAIL_H_
#define ZUBO_PRODUCTION_NODE_DETAIL_H_

#include <functional>
#include <optional>
#include <string>

#include <QDialog>

#include "data/datatable.h"
#include "production/core/bom_nodes.h"

class QComboBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;

namespace production {

// What the dialog starts from.
struct NodeDetailRequest {
  std::string caption;  // kind text - [code] description
  bool step = false;
  bool timed = false;
  std::string unit;           // UM
  std::string compon;         // COMPON
  std::string pnum;           // PNUM
  double rate = 0;            // a step's hourly rate: ORA in a job order, else the standard hour's cost
  std::string attachmentKey;  // the node's attached files
  NodeDetail values;
};

// The request for the node `nodes` stands on, with the cost of its flat row.
NodeDetailRequest DetailRequestOf(const data::DataTable& nodes, const std::string& code, bool jobOrder);

class NodeDetailDialog : public QDialog {
  Q_OBJECT

 public:
  NodeDetailDialog(QWidget* owner, NodeDetailRequest request);

  // The answer (LOK true) once saved.
  const std::optional<NodeDetail>& Result() const { return result_; }
  void SALVA();
  void ABBANDONA() { reject(); }
  // What leaving a box recomputes, as the focus change does.
  void Left(QObject* box);
  // A new operator, machine or tool: the step's standard hours and cost
  // recomputed, after one question per opening.
  void ResourceChosen();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildStep(QFormLayout* form);
  void BuildComponent(QFormLayout* form);
  void BuildAttachments(QFormLayout* form);
  void Refill(const std::string& keep, bool own);
  double Box(const QLineEdit* box) const;
  void SetBox(QLineEdit* box, double v);
  double Duration() const;  // D: the hours of the time boxes
  void Totals(double measure);  // T and K from U, C and the quantity or time
  void FullRecompute();
  // The time per unit changed: the unit standard hours follow it.
  void TimeChanged();

  NodeDetailRequest r_;
  std::optional<NodeDetail> result_;
  char recalc_ = '?';
  double lastTime_ = 0;  // the time per unit the standard hours follow
  QLineEdit* qta_ = nullptr;     // SL_QTA
  QLineEdit* hours_ = nullptr;   // CORE
  QLineEdit* minutes_ = nullptr; // CMINUTI
  QLineEdit* unitHours_ = nullptr;  // COREU
  QLineEdit* unitCost_ = nullptr;   // CCOSTOU
  QLineEdit* totHours_ = nullptr;   // CORET
  QLineEdit* totCost_ = nullptr;    // CCOSTOT
  QLineEdit* cost_ = nullptr;       // SL_COSTO
  QLineEdit* pnum_ = nullptr;       // CPARTNUM
  QComboBox* resources_[3] = {};    // CB_OPERATORE, CB_MACCHINA, CB_UTENSILE
  QPlainTextEdit* notes_ = nullptr;
  QComboBox* attachments_ = nullptr;
};

// Shows the dialog for the node `nodes` stands on; nullopt when abandoned.
std::optional<NodeDetail> RunNodeDetail(QWidget* owner, const data::DataTable& nodes, const std::string& code,
                                        bool jobOrder);

// Tests answer the dialog through this.
using NodeDetailRunner = std::function<std::optional<NodeDetail>(const NodeDetailRequest&)>;
void SetNodeDetailRunner(NodeDetailRunner runner);

}  // namespace production

#endif  // ZUBO_PRODUCTION_NODE_DETAIL_H_
