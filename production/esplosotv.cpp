/*
 * Shows one bill of materials as a tree and carries the user's edits back to the node table.
 * BUILDTV turns the matrix rows into items, storing on each its full path name; SelectedId cuts
 * the node's identifier out of that name, and insertion, removal, detail and printing start from
 * it. A job order must be held before its nodes are written. Insertions and removals rebuild the
 * whole tree, while a detail edit only relabels the current item. The table is shared, so order
 * and scope are set again before each seek.
 */
#include "production/esplosotv.h"

#include <QApplication>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>
#include <optional>
#include <vector>

#include "base/msgbox.h"
#include "data/changed_fields.h"
#include "items/core/item_settings.h"
#include "pdf/propfile.h"
#include "pdf/run_printers.h"
#include "plant/commesse.h"
#include "plant/dist_v.h"
#include "platform/rt/number.h"
#include "production/core/bom_nodes.h"
#include "production/core/bom_reports.h"
#include "production/core/job_order.h"
#include "production/core/matricomp.h"
#include "production/core/node_id.h"
#include "production/node_detail.h"
#include "production/prdett.h"
#include "production/qt_text.h"
#include "ui/images.h"

namespace production {
namespace {

// The item's path name is kept under this role; SelectedId reads it back, so the visible label can
// change freely.
constexpr int kNameRole = Qt::UserRole;
constexpr char kRootName[] = "ROOT";


void SetExpandedIcon(QTreeWidgetItem* item, bool expanded) {
  item->setIcon(0, expanded ? ui::ESPLOSO().AsIcon() : ui::COMPATTO().AsIcon());
}

}  // namespace

// The table is held by reference and must outlive the pane. BUILDTV comes last because it needs
// the tree widget and the owner's code in place.
ESPLOSOTV::ESPLOSOTV(data::DataTable& nodes, Owner owner, QWidget* parent)
    : QWidget(parent), nodes_(nodes), owner_(std::move(owner)) {
  tree_ = new QTreeWidget(this);
  // Reads the member, not the parameter, which has already been moved from.
  tree_->setObjectName(owner_.jobOrder ? "TVCOMPL" : "TVITEM");
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  tree_->setDragEnabled(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree_);
  connect(tree_, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* i) { SetExpandedIcon(i, true); });
  connect(tree_, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* i) { SetExpandedIcon(i, false); });
  BUILDTV();
}

// A timed node shows its duration in place of the quantity. Otherwise any positive decimals
// setting gives two decimals and zero gives none: 1 reads "[PZ 1.00]" or "[PZ 1]".
std::string ESPLOSOTV::Label(const std::string& compon, const std::string& descr, const std::string& um, double qta,
                             bool timed, const std::string& durata, bool jobOrderTop) {
  const std::string quantity =
      timed ? rt::LTrim(durata) : rt::LTrim(rt::Str(qta, 14, items::QuantityDecimals() > 0 ? 2 : 0));
  const std::string tail = " [" + rt::AllTrim(um) + " " + quantity + "]";
  if (jobOrderTop) return rt::AllTrim(compon) + " |=====> " + rt::AllTrim(descr) + tail;
  return "(" + rt::AllTrim(compon) + ") " + rt::AllTrim(descr) + tail;
}

void ESPLOSOTV::BUILDTV() {
  tree_->clear();
  std::map<std::string, QTreeWidgetItem*> byName;
  for (const MatrixRow& r : MATRICOMP(nodes_, owner_.code, owner_.jobOrder)) {
    // The row length encodes the level: 11 is depth 1, 12 is depth 2. It must be at least 11,
    // because depth - 1 indexes the path below.
    const size_t depth = static_cast<size_t>(r.length - 10);
    std::string parentName = kRootName;
    // The parent's name is the path without its last identifier. At depth 2 the loop runs once,
    // giving "ROOT" + path[0], and the node's own name adds path[1].
    for (size_t i = 0; i + 1 < depth; ++i) parentName += r.path[i];
    const std::string name = parentName + r.path[depth - 1];
    const std::string kind = rt::AllTrim(r.kind);
    const bool timed = r.h && kind != "I" && kind != "B";
    auto* item = new QTreeWidgetItem();
    item->setText(0, Q(Label(r.compon, r.descr, r.um, r.qta, timed, r.durata, owner_.jobOrder && depth == 1)));
    item->setData(0, kNameRole, Q(name));
    SetExpandedIcon(item, false);
    // A parent has to come before its children in the matrix to be found here. Depth 1 looks for
    // plain "ROOT", which no item carries, and so lands at the top level.
    const auto parent = byName.find(parentName);
    if (parent != byName.end()) {
      parent->second->addChild(item);
    } else {
      tree_->addTopLevelItem(item);
    }
    byName[name] = item;
    // Set once and kept across rebuilds, so later builds select this same node as long as it is
    // still in the tree.
    if (primo_.empty()) primo_ = name;
  }
  EXPANDCOLLAPSEALLCHILDS(false);
  const auto first = byName.find(primo_);
  if (first != byName.end()) {
    tree_->setCurrentItem(first->second);
    tree_->scrollToItem(first->second);
  }
}

// The icon is set here as well as by the signals, since a leaf, or a branch already in the wanted
// state, emits none. A leaf keeps the collapsed icon even when expanding.
void ESPLOSOTV::EXPANDCOLLAPSERAMO(bool expand, QTreeWidgetItem* item) {
  if (item->childCount() > 0) item->setExpanded(expand);
  SetExpandedIcon(item, expand && item->childCount() > 0);
  for (int i = 0; i < item->childCount(); ++i) EXPANDCOLLAPSERAMO(expand, item->child(i));
}

void ESPLOSOTV::EXPANDCOLLAPSEALLCHILDS(bool expand) {
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) EXPANDCOLLAPSERAMO(expand, tree_->topLevelItem(i));
}

std::string ESPLOSOTV::SelectedId() const {
  const QTreeWidgetItem* item = tree_->currentItem();
  if (item == nullptr) return {};
  return rt::Right(item->data(0, kNameRole).toString().toStdString(), kCodeWidth);
}

// Only records where the insertion goes; the node is added when the list calls SALVARIGA. Without
// a selection an insertion below a node stops before the list opens.
void ESPLOSOTV::NUOVO(bool top) {
  if (!top && SelectedId().empty()) return;
  radice_ = top;
  if (owner_.pickItem) owner_.pickItem(this);
}

bool ESPLOSOTV::SALVARIGA(items::ITEMS& item, const items::RowRequest&) {
  // A job order's tree changes only while the job order is held.
  std::optional<plant::COMMESSE> jobs;
  // The item list closes whatever the outcome: the user was told.
  if (owner_.jobOrder && !HoldForChange(jobs.emplace(), owner_.code)) return true;
  // An empty parent identifier asks for a top-level node. The selection is read now, not when
  // NUOVO ran.
  const NodeChange c = AddNode(nodes_, {owner_.code, owner_.descr, radice_ ? std::string() : SelectedId()}, item);
  if (!c.changed) {
    if (c.locked) {
      shell::WARNING(c.message);
    } else if (!c.message.empty()) {
      shell::ERROR(c.message);
    }
  } else {
    Changed();
    Tell(c.notice);
  }
  // The item list closes whatever the outcome: the user was told.
  return true;
}

// With no argument it removes the selected node after asking; with a component code it removes
// without asking. False comes back only when the job order cannot be held or the node is locked;
// nothing to remove, or a "no" from the user, counts as true.
bool ESPLOSOTV::RIMUOVI(const std::string& component) {
  std::string id;
  if (component.empty()) {
    id = SelectedId();
  } else {
    nodes_.SetOrder("COCOMP");
    nodes_.ClearScope();
    if (nodes_.Seek(db::Value(RootCode(owner_.code) + rt::PadR(component, kCodeWidth)))) id = nodes_.Text("IDENTI");
  }
  if (rt::AllTrim(id).empty()) return true;
  if (owner_.jobOrder && component.empty()) {
    // A composition row's node goes only with its row.
    nodes_.SetOrder("IDENTI");
    nodes_.ClearScope();
    if (nodes_.Seek(db::Value(RootCode(owner_.code) + id)) && IsRoot(nodes_.Text("PROPRI"))) return true;
  }
  // The clerk's removal takes the node with all it holds: it is asked
  // first, naming the node the tree shows as current.
  if (component.empty()) {
    // The current item cannot be null here: the identifier came from it.
    const std::string label = tree_->currentItem()->text(0).toStdString();
    if (!shell::CONFERMA("Eliminare il componente " + label + "\rcon tutti i componenti che contiene ?")) return true;
  }
  // Declared outside the condition so that the job order table opened for the hold lives until the
  // removal is done.
  std::optional<plant::COMMESSE> jobs;
  if (owner_.jobOrder && !HoldForChange(jobs.emplace(), owner_.code)) return false;
  const NodeChange c = RemoveNode(nodes_, owner_.code, id);
  if (!c.changed) {
    if (!c.message.empty()) shell::WARNING(c.message);
    return !c.locked;
  }
  Changed();
  Tell(c.notice);
  return true;
}

void ESPLOSOTV::DETTAGLIO() {
  const std::string id = SelectedId();
  if (id.empty()) return;
  const std::string root = RootCode(owner_.code);
  nodes_.SetOrder("IDENTI");
  nodes_.ClearScope();
  if (!nodes_.Seek(db::Value(root + id))) return;
  if (owner_.jobOrder && IsRoot(nodes_.Text("PROPRI"))) {
    shell::WARNING("Le voci della commessa devono essere modificate\rselezionando la linguella 'Composizione' !");
    return;
  }
  // The node as its dialog reads it: what another workstation stores in it
  // while the dialog is open is not written over with the dialog's copy.
  const std::vector<data::FieldEdit> read =
      data::ReadFields(nodes_, {{"QTA", "Q.tà"}, {"NOTE", "Note"}, {"DURATA", "Durata"}, {"OREST", "Ore standard"},
                                {"OPERATORE", "Operatore"}, {"MACCHINA", "Macchina"}, {"UTENSILE", "Utensile"},
                                {"PNUM", "Particolare"}});
  // The job order is held only after the dialog closes, so it is not kept from others while the
  // user types.
  const std::optional<NodeDetail> detail = RunNodeDetail(this, nodes_, owner_.code, owner_.jobOrder);
  if (!detail) return;
  std::optional<plant::COMMESSE> jobs;
  if (owner_.jobOrder && !HoldForChange(jobs.emplace(), owner_.code)) return;
  nodes_.SetOrder("IDENTI");
  nodes_.ClearScope();
  if (nodes_.Seek(db::Value(root + id))) {
    // Compares the stored fields with those read before the dialog. If another desk stored a note
    // meanwhile, the warning names "Note" and the save is skipped.
    if (const std::vector<std::string> changed = data::ChangedElsewhere(nodes_, read); !changed.empty()) {
      shell::WARNING("Il componente è stato modificato da un altro operatore mentre era aperto qui (" +
                     data::CaptionList(changed) + ").\rNon è stato salvato nulla: riaprire il dettaglio per vederlo "
                     "com'è ora.");
      return;
    }
  }
  const NodeChange c = SaveNodeDetail(nodes_, owner_.code, id, *detail);
  if (!c.changed) {
    shell::WARNING(c.message.empty() ? "Un altro operatore sta utilizzando il Componente!\rRiprovare la modifica più tardi"
                                     : c.message);
    return;
  }
  // The item shows the new figures; the tree keeps its shape.
  nodes_.SetOrder("IDENTI");
  nodes_.ClearScope();
  if (nodes_.Seek(db::Value(root + id)) && tree_->currentItem() != nullptr) {
    const std::string kind = rt::AllTrim(nodes_.Text("TIPO"));
    const bool timed = nodes_.Flag("H") && kind != "I" && kind != "B";
    std::string descr = rt::RTrim(nodes_.Text("DESCRIZ"));
    if (!rt::AllTrim(nodes_.Text("PNUM")).empty()) descr += " - " + rt::LTrim(nodes_.Text("PNUM"));
    // The last argument is false because a job order's top nodes were turned away before the
    // dialog.
    tree_->currentItem()->setText(0, Q(Label(nodes_.Text("COMPON"), descr, nodes_.Text("UM"), nodes_.Num("QTA"), timed,
                                             nodes_.Text("DURATA"), false)));
  }
  Tell(c.notice);
}

// The selection is taken before the dialog, which offers the node reports only if there is one.
void ESPLOSOTV::STAMPA(const std::string& title) {
  const std::string selected = SelectedId();
  PRDETT dialog(this, !selected.empty(), owner_.jobOrder);
  RunPrintDialog(dialog);
  if (!dialog.LCONFERMA) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::string file =
      PrintTree(dialog.NTIPOST, nodes_, {title, owner_.jobOrder, owner_.code, selected}, ReportEnv::FromRun());
  // Override cursors stack, so this undoes the one set above, before the file is printed or
  // viewed.
  QApplication::restoreOverrideCursor();
  if (!file.empty()) pdf::PROPFILE({file}, "", 1, dialog.LSTAMPA, pdf::Printers().GALPR, pdf::Printers().GCDEFPRINTER);
}

// The rebuild leaves every branch collapsed and destroys the old items, so the owner's expansion
// has to follow it.
void ESPLOSOTV::Changed() {
  BUILDTV();
  if (owner_.expandAll) owner_.expandAll();
}

void ESPLOSOTV::Tell(const std::string& notice) {
  // A bill is built a node at a time: the same words once are enough.
  if (!notice.empty() && told_.insert(notice).second) shell::WARNING(notice);
}

}  // namespace production
