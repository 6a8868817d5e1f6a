// The prints of a bill-of-materials tree (a product's DIST_V or a job
// order's COMMPA_V), each a PDF in the program folder:
// - PRDIDETT "PrDiDett.pdf": one level of the tree, a start node and its
//   direct children, steps (with their resources) apart from components,
//   each with its notes and attached files;
// - PRRIDETT "PrRiDett.pdf": every node numbered and indented under its
//   parent;
// - PRCOS "PrCos.pdf" (landscape): the cost of the product or of one node's
//   subtree, one line per top component with its materials and steps per
//   unit, and the totals of materials, of steps and of both.
// PrintTree builds the rows a choice of the print dialog needs and runs its
// report.
//
// Contract:
// - The reports only read. PrintTree puts the tree's order and scope back
//   as they were; its record is where the row builder left it.
// - A file is written whole or not at all (an older one is removed first).
// - An empty range (no rows, a node not found, a node without children)
//   prints the headings and zero totals.
// - Depth past 16 levels keeps the last indentation, so the cells stay
//   on the page.
#ifndef ZUBO_PRODUCTION_CORE_BOM_REPORTS_H_
#define ZUBO_PRODUCTION_CORE_BOM_REPORTS_H_

#include <map>
#include <string>
#include <vector>

#include "data/datatable.h"
#include "production/core/bom_report.h"
#include "production/core/matricomp.h"
#include "production/core/partcom.h"

namespace production {

// What the tree pane hands to every report.
struct TreePrint {
  std::string title;
  bool jobOrder = false;
  std::string code;        // the product's or the job order's code
  std::string selectedId;  // the node chosen for a node's cost detail; empty: the whole tree
};

class PRDIDETT : public BomReport {
 public:
  explicit PRDIDETT(ReportEnv env);
  // `rows` as PARTCOM gives them: row 1 the start node (record 0 for the
  // product itself), then its direct children. True when `file` was written.
  bool STPDF(const std::string& file, data::DataTable& nodes, const std::vector<ExplosionRow>& rows,
             const TreePrint& print);
  void HEADER(bool explicitCall) override;

 private:
  void Notes(data::DataTable& nodes, bool start);
  void Attachments(data::DataTable& nodes, data::DataTable* doc);

  TreePrint print_;
};

class PRRIDETT : public BomReport {
 public:
  explicit PRRIDETT(ReportEnv env);
  bool STPDF(const std::string& file, const std::vector<MatrixRow>& matrix, const TreePrint& print);
  void HEADER(bool explicitCall) override;
};

// The cost detail of a tree (`selectedId` empty) or of the subtree of the
// node `selectedId`, worked out from MATRICOMP's rows as PRCOS prints it:
// one group per top component of the range, with either its one row's
// figures or its sub-totals by kind per unit of it, and the totals of
// materials and of steps. A top component with items under it counts its
// own unit cost in the sub-total of its kind. `hourCost`: the cost of one
// standard hour.
struct CostRow {
  std::string kind, durata;
  double cost = 0, orest = 0, total = 0;
};
struct CostGroup {
  std::string label, um;
  double qta = 0;
  CostRow last;                               // the group's last row
  std::map<std::string, double> subtotals;    // by node type, per unit of the top component
  double unit = 0;                            // their sum
};
struct CostDetail {
  std::string subtitle;
  std::vector<CostGroup> groups;
  double materials = 0;
  double steps = 0;
};
CostDetail CostDetailOf(const std::vector<MatrixRow>& matrix, const std::string& selectedId, double hourCost);

class PRCOS : public BomReport {
 public:
  explicit PRCOS(ReportEnv env);
  // `hourCost`: the cost of one standard hour.
  bool STPDF(const std::string& file, const std::vector<MatrixRow>& matrix, const TreePrint& print, double hourCost);
  void HEADER(bool explicitCall) override;

  struct Totals {
    double materials = 0;
    double steps = 0;
  };
  const Totals& Result() const { return totals_; }

 private:
  std::string subtitle_;  // CSOTTOTITOLO
  Totals totals_;
};

// The choices of the print dialog, by the number each keeps there.
enum class TreeReport {
  kSummary = 0,        // "Riepilogo Componenti"
  kProductDetail = 1,  // "Dettaglio Prodotto" / "Dettaglio Commessa"
  kNodeDetail = 3,     // "Dettaglio Componente selezionato"
  kProductCost = 4,    // "Prodotto" / "Commessa"
  kNodeCost = 5,       // "Componente selezionato"
};

// The file of a choice, in the program folder of `env`.
std::string TreeReportFile(TreeReport report, const ReportEnv& env);

// Builds the rows of `report` from `nodes` and writes its file; the file
// name when it was written, empty otherwise. The node choices take the
// node `print.selectedId`; the whole-tree choices ignore it.
std::string PrintTree(TreeReport report, data::DataTable& nodes, TreePrint print, const ReportEnv& env);

}  // namespace production

#endif  // ZUBO_PRODUCTION_CORE_BOM_REPORTS_H_
