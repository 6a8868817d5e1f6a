// ESPLOSOTV: the tree pane of one bill of materials, for a product (DIST_V
// with DIST) or a job order (COMMPA_V with COMMPA). It builds the tree from
// the matrix of the nodes, expands and collapses it, starts an insertion
// through the item list (which hands the picked item back to SALVARIGA),
// removes a node with its subtree, and edits a node's detail; every change
// goes through the node editor, which keeps the flat list in step.
//
// Contract:
// - Tree items are named "ROOT" plus the path of identifiers (20 characters
//   each): the last 20 characters are the node's own identifier.
// - Refusals are told with ERROR, locks with WARNING; nothing is written then.
//   What a change leaves out of the copies of bills (NodeChange's notice)
//   is told with WARNING after it, the same words once per pane.
// - The owner supplies the code, the description and its expand-all state
//   through `Owner`; the node table belongs to the owner.
#ifndef ZUBO_PRODUCTION_ESPLOSOTV_H_
#define ZUBO_PRODUCTION_ESPLOSOTV_H_

#include <functional>
#include <set>
#include <string>

#include <QWidget>

#include "data/datatable.h"
#include "items/core/picker.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace production {

class ESPLOSOTV : public QWidget, public items::ItemReceiver {
  Q_OBJECT

 public:
  struct Owner {
    std::string code;       // CCODICE
    std::string descr;      // CDESCRIZ
    bool jobOrder = false;  // LCOMM
    std::function<void()> expandAll;  // the owner's EXPANDALL after a change
    // Opens the item list as a picker with this pane as its receiver.
    std::function<void(items::ItemReceiver* receiver)> pickItem;
  };

  ESPLOSOTV(data::DataTable& nodes, Owner owner, QWidget* parent = nullptr);

  QTreeWidget* Tree() const { return tree_; }
  void BUILDTV();
  void EXPANDCOLLAPSEALLCHILDS(bool expand);
  void EXPANDCOLLAPSERAMO(bool expand, QTreeWidgetItem* item);
  void NUOVO(bool top = false);
  void DETTAGLIO();
  bool RIMUOVI(const std::string& component = {});
  // The print command: asks which report and whether to print or view it,
  // writes it from the tree and hands the file on. `title` heads its pages.
  void STAMPA(const std::string& title);
  bool SALVARIGA(items::ITEMS& item, const items::RowRequest& row) override;
  // The identifier of the selected node; empty when none.
  std::string SelectedId() const;
  // The label of a node as the tree shows it.
  static std::string Label(const std::string& compon, const std::string& descr, const std::string& um, double qta,
                           bool timed, const std::string& durata, bool jobOrderTop);

 private:
  void Changed();
  // Shows a change's notice (NodeChange), each text once in the pane's life.
  void Tell(const std::string& notice);

  data::DataTable& nodes_;
  Owner owner_;
  QTreeWidget* tree_;
  bool radice_ = false;   // LRADICE
  std::string primo_;     // SYMPRIMO
  std::set<std::string> told_;
};

}  // namespace production

#endif  // ZUBO_PRODUCTION_ESPLOSOTV_H_
