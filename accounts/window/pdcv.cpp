/*
 * Shows the chart of accounts as a tree of sides, masters and sub-masters beside a list of the
 * accounts under the selected node. Everything shares one table cursor: selecting a node narrows
 * the table, the search boxes move its record, and choosing or deleting acts on the record it
 * stands on, so the list is refreshed after a move. A node has a name, the side letter with padded
 * descriptions, and a key, the side letter with the code. The ways out meet in Close, which
 * derives the result from the chosen code.
 */
#include "accounts/window/pdcv.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include "accounts/chart_logic.h"
#include "accounts/pdc_write.h"
#include "accounts/window/form_helpers.h"
#include "accounts/window/pdcnew.h"
#include "base/msgbox.h"
#include "platform/gui/data_browser.h"
#include "platform/gui/qt_message_sink.h"
#include "platform/rt/text.h"
#include "ui/button_keys.h"
#include "ui/help_display.h"
#include "ui/images.h"
#include "ui/table_print.h"

namespace accounts {
namespace {

using form::Label;
using form::Q;
using form::S;

// The node's name is kept beside its label, as a label alone need not be unique: two masters may
// have sub-masters with the same description.
constexpr int kNameRole = Qt::UserRole;
constexpr const char* kHelpTopic = "Piano Dei Conti";
constexpr const char* kEmptyChart = "Il piano dei conti non ha ancora conti da scegliere.";

std::string NameOf(const QTreeWidgetItem* item) { return item ? S(item->data(0, kNameRole).toString()) : ""; }

}  // namespace

PDCV::PDCV(QWidget* owner, bool selection, const std::string& startNode, const std::string& folder)
    : QDialog(owner), LSELECTION(selection), table_(folder, true, false) {
  setObjectName("PDCV");
  // The chart's window closes by Abbandona; the picker also by its close
  // box, as the form that opened it keeps what it had.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 (selection ? Qt::WindowCloseButtonHint : Qt::WindowType(0)));
  setWindowTitle(selection ? "Selezione Conto" : "Piano dei Conti");

  auto* bar = new QGroupBox(this);
  bar->setObjectName("GB1");
  auto* barLayout = new QHBoxLayout(bar);
  barLayout->addWidget(ui::MakeImageButton(bar, "AIUTO", ui::Bitmap("AIUTO"), "Aiuto"));
  barLayout->addStretch(1);
  barLayout->addWidget(ui::MakeImageButton(bar, "STAMPA", ui::Bitmap("STAMPA"), "Stampa tabella"));
  barLayout->addWidget(ui::MakeImageButton(bar, "NUOVO", ui::Bitmap("NUOVO"), "Nuovo conto"));
  barLayout->addWidget(ui::MakeImageButton(bar, "ELIMINA", ui::Bitmap("ELIMINA"), "Elimina conto"));
  if (selection) {
    barLayout->addWidget(ui::MakeImageButton(bar, "SELEZIONA", ui::Bitmap("ADD"), "Invio - Seleziona"));
    connect(Button("SELEZIONA"), &QPushButton::clicked, this, &PDCV::SELEZIONA);
  }
  barLayout->addWidget(ui::MakeImageButton(bar, "ABBANDONA", ui::Bitmap("ABBANDONA"), "Abbandona"));
  connect(Button("AIUTO"), &QPushButton::clicked, this, &PDCV::AIUTO);
  connect(Button("NUOVO"), &QPushButton::clicked, this, &PDCV::NUOVO);
  connect(Button("ELIMINA"), &QPushButton::clicked, this, &PDCV::ELIMINA);
  connect(Button("ABBANDONA"), &QPushButton::clicked, this, &PDCV::ABBANDONA);
  // The accounts the list shows, under its headers.
  connect(Button("STAMPA"), &QPushButton::clicked, this, [this] { ui::PrintTable(windowTitle(), *list_); });
  // Every button of the bar by its key, as in the windows built on the bases.
  ui::KeyButtons(this, {Button("AIUTO"), Button("STAMPA"), Button("NUOVO"), Button("ELIMINA"), Button("ABBANDONA")});

  tree_ = new QTreeWidget(this);
  tree_->setObjectName("PDCTREE");
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setIconSize(QSize(16, 16));
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);

  list_ = new gui::DataBrowser(this);
  list_->setObjectName("PDCBROW");
  list_->SetServer(&table_);
  list_->AddColumn(gui::DataColumn::Field("CODICE", "Codice", 11));
  list_->AddColumn(gui::DataColumn::Field("DES_SUBCON", "Descrizione", 44));
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);

  ccod_ = new QLineEdit(this);
  ccod_->setObjectName("CCOD");
  ccod_->setMaxLength(static_cast<int>(kCodeWidth));
  cdesc_ = new QLineEdit(this);
  cdesc_->setObjectName("CDESC");
  cdesc_->setMaxLength(static_cast<int>(kDesWidth));
  // The search boxes are watched in both uses, as their FocusIn switches the table's order; the
  // list and the tree are watched in the picker alone.
  ccod_->installEventFilter(this);
  cdesc_->installEventFilter(this);
  // textEdited fires for typing but not for clear(), so emptying a box on a change of node or box
  // starts no search.
  connect(ccod_, &QLineEdit::textEdited, this, &PDCV::CodeChanged);
  connect(cdesc_, &QLineEdit::textEdited, this, &PDCV::DescriptionChanged);

  empty_ = new QLabel(QString::fromUtf8(kEmptyChart), this);
  empty_->setObjectName("FTVUOTO");
  empty_->setVisible(false);

  auto* grid = new QGridLayout(this);
  grid->addWidget(bar, 0, 0, 1, 3);
  grid->addWidget(empty_, 1, 0, 1, 3);
  grid->addWidget(tree_, 2, 0, 2, 1);
  grid->addWidget(list_, 2, 1, 1, 2);
  grid->addWidget(ccod_, 3, 1);
  grid->addWidget(cdesc_, 3, 2);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);

  treeMenu_ = new QMenu(this);
  treeMenu_->setObjectName(selection ? "TVPDCSELECTMENU" : "TVPDCCONTEXTMENU");
  treeMenu_->addAction("&Espande", this, &PDCV::EXPANDALL);
  treeMenu_->addAction("&Comprime", this, &PDCV::COLLAPSEALL);
  if (selection) {
    treeMenu_->addSeparator();
    treeMenu_->addAction("&Seleziona", this, &PDCV::SELMASTRO);
    listMenu_ = new QMenu(this);
    listMenu_->setObjectName("LVPDCSELECTMENU");
    listMenu_->addAction("Seleziona", this, &PDCV::SELCONTO);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Return or a double click on an account chooses it; Return on a node
    // of the tree chooses the master or sub-master, as its menu does.
    list_->installEventFilter(this);
    tree_->installEventFilter(this);
    connect(list_, &gui::DataBrowser::cellDoubleClicked, this, [this](int, int) { SELCONTO(); });
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { listMenu_->exec(list_->viewport()->mapToGlobal(at)); });
  }
  connect(tree_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { treeMenu_->exec(tree_->viewport()->mapToGlobal(at)); });
  connect(tree_, &QTreeWidget::itemSelectionChanged, this, &PDCV::TREEVIEWSELECTIONCHANGED);
  connect(tree_, &QTreeWidget::itemExpanded, this,
          [](QTreeWidgetItem* item) { item->setIcon(0, ui::Icon("OPENBOOK", QSize(16, 16)).AsIcon()); });
  connect(tree_, &QTreeWidget::itemCollapsed, this,
          [](QTreeWidgetItem* item) { item->setIcon(0, ui::Icon("BOOK", QSize(16, 16)).AsIcon()); });

  Button("AIUTO")->setEnabled(ui::HelpAvailable(kHelpTopic));
  if (!Button("AIUTO")->isEnabled()) Button("AIUTO")->setToolTip("non ancora disponibile");
  if (selection) {
    startNode_ = rt::Upper(startNode);
    // NUOVO and ELIMINA also test their button, so this turns the methods off as well as the
    // clicks.
    Button("NUOVO")->setEnabled(false);
    Button("ELIMINA")->setEnabled(false);
    Button("STAMPA")->setEnabled(false);
  }
  INITDATA();
  // Nothing to choose (the two sides hold no master): the picker says why.
  bool noAccounts = true;
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    if (tree_->topLevelItem(i)->childCount() > 0) noAccounts = false;
  }
  empty_->setVisible(selection && noAccounts);
  // From here on, focus on a search box may reorder and rescope the table; while the window was
  // being built it must not.
  ready_ = true;
  tree_->setFocus();
}

QPushButton* PDCV::Button(const char* name) const { return findChild<QPushButton*>(name); }

QTreeWidgetItem* PDCV::Node(const std::string& name) const {
  const auto it = nodes_.find(name);
  return it == nodes_.end() ? nullptr : it->second;
}

// Creates the item and registers it in nodes_. With `sorted` it goes before the first sibling
// whose label is not smaller, so DEBITI between CREDITI and LIQUIDITA gets position 1; otherwise
// it is appended, which keeps the order BuildChartTree gave.
QTreeWidgetItem* PDCV::AddNode(QTreeWidgetItem* parent, const std::string& name, const std::string& label,
                               bool sorted) {
  auto* item = new QTreeWidgetItem(QStringList{Q(label)});
  item->setData(0, kNameRole, Q(name));
  item->setIcon(0, ui::Icon("BOOK", QSize(16, 16)).AsIcon());
  int at = parent ? parent->childCount() : tree_->topLevelItemCount();
  if (sorted && parent) {
    for (at = 0; at < parent->childCount() && parent->child(at)->text(0) < Q(label); ++at) {
    }
  }
  if (parent) {
    parent->insertChild(at, item);
  } else {
    tree_->insertTopLevelItem(at, item);
  }
  nodes_[name] = item;
  return item;
}

// Signals are blocked while the tree is cleared and filled, so the start node's selection is
// handled by an explicit call. nodes_ is emptied with the tree, as clear() deletes the items it
// points to. Without a matching start node nothing is selected.
void PDCV::INITDATA() {
  const QSignalBlocker block(tree_);
  tree_->clear();
  nodes_.clear();
  const std::vector<ChartNode> roots = BuildChartTree(table_);
  for (const ChartNode& root : roots) {
    QTreeWidgetItem* r = AddNode(nullptr, root.name, root.label, false);
    for (const ChartNode& master : root.children) {
      QTreeWidgetItem* m = AddNode(r, master.name, master.label, false);
      for (const ChartNode& sub : master.children) AddNode(m, sub.name, sub.label, false);
    }
  }
  list_->Refresh();
  if (QTreeWidgetItem* start = Node(startNode_)) {
    tree_->setCurrentItem(start);
    TREEVIEWSELECTIONCHANGED();
  }
}

// SelectNode turns the node's name into its key and narrows the table; the searches, NUOVO and
// SELMASTRO then work from nodeName_ and nodeKey_. The boxes are cleared because their text
// belonged to the previous node.
void PDCV::TREEVIEWSELECTIONCHANGED() {
  QTreeWidgetItem* item = tree_->currentItem();
  if (item == nullptr) return;
  ccod_->clear();
  cdesc_->clear();
  nodeName_ = NameOf(item);
  nodeKey_ = SelectNode(table_, nodeName_);
  list_->Refresh();
}

// Opens or closes one node: the one given, else the current one, else the first side. The icon is
// set here too, since no signal comes when the node already was in that state.
void PDCV::EXPANDCOLLAPSEALLCHILDS(bool expand, QTreeWidgetItem* node) {
  if (node == nullptr) node = tree_->currentItem() ? tree_->currentItem() : tree_->topLevelItem(0);
  if (node == nullptr) return;
  node->setExpanded(expand);
  node->setIcon(0, ui::Icon(expand ? "OPENBOOK" : "BOOK", QSize(16, 16)).AsIcon());
}

void PDCV::SELEZIONA() {
  // The button chooses what the tree shows when the tree has the focus, the
  // account of the list otherwise.
  if (lastFocus_ == tree_) {
    SELMASTRO();
  } else {
    SELCONTO();
  }
}

bool PDCV::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && (watched == tree_ || watched == list_ || watched == ccod_ ||
                                           watched == cdesc_)) {
    // Clicking SELEZIONA can take the focus, so the last place is remembered; a search box counts
    // as the list, whose record it moves.
    lastFocus_ = watched == tree_ ? static_cast<QWidget*>(tree_) : list_;
  }
  if (LSELECTION && event->type() == QEvent::KeyPress &&
      (watched == list_ || watched == tree_ || watched == ccod_ || watched == cdesc_)) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == tree_ && rt::Len(nodeKey_) <= 1) {
        list_->setFocus();  // a side is no choice: its accounts are
      } else if (watched == tree_) {
        SELMASTRO();
      } else {
        SELCONTO();
      }
      // Consumed, as QDialog would otherwise press its default button.
      return true;
    }
  }
  if (event->type() == QEvent::FocusIn && ready_) {
    // Closing moves the focus too: the flag keeps that from searching.
    ready_ = false;
    if (watched == ccod_) CodeFocus();
    if (watched == cdesc_) DescriptionFocus();
    ready_ = true;
  }
  return QDialog::eventFilter(watched, event);
}

// Switches to code order and uses the node's key for both ends of the scope, so "P 5. 1" leaves
// the accounts starting with it. The record is saved and restored to keep the cursor on the same
// account; 0 means there was none.
void PDCV::CodeFocus() {
  cdesc_->clear();
  const uint32_t recno = table_.Eof() ? 0 : table_.RecNo();
  table_.SetOrder("CODICE");
  table_.OrderScope(db::DbServer::kTop, nodeKey_);
  table_.OrderScope(db::DbServer::kBottom, nodeKey_);
  if (recno != 0) table_.GoTo(recno);
  list_->Refresh();
}

// Does the same for the description order, whose scope takes the node's name instead of its key.
void PDCV::DescriptionFocus() {
  ccod_->clear();
  const uint32_t recno = table_.Eof() ? 0 : table_.RecNo();
  table_.SetOrder("DESCRI");
  table_.OrderScope(db::DbServer::kTop, nodeName_);
  table_.OrderScope(db::DbServer::kBottom, nodeName_);
  if (recno != 0) table_.GoTo(recno);
  list_->Refresh();
}

// Seeks at each keystroke with the side letter in front: under P, "5.1.12" becomes "P 5. 1.   12".
// Text ending in a dot still lacks its next part, so the cursor stays where it was.
void PDCV::CodeChanged(const QString& text) {
  const std::string typed = S(text);
  if (typed.empty() || typed.back() == '.') return;
  table_.Seek(rt::Left(nodeKey_, 1) + CCONTO(typed));
  list_->Refresh();
}

// Walks from the first account of the scope to one whose description starts with the typed text,
// so "bia" stops at BIANCHI SRL. Without a match the table ends at Eof, where SELCONTO chooses
// nothing.
void PDCV::DescriptionChanged(const QString& text) {
  const std::string typed = rt::Upper(S(text));
  table_.GoTop();
  while (!typed.empty() && !table_.Eof() && rt::Left(table_.DES_SUBCON(), static_cast<long>(rt::Len(typed))) != typed) {
    table_.Skip(1);
  }
  list_->Refresh();
}

void PDCV::SELCONTO() {
  if (table_.Eof()) return;
  CSELCODICE = table_.CODICE();
  CSELDESCRI = table_.DES_SUBCON();
  Close();
}

// Drops the side letter from the key, so "P 5. 1" gives the code " 5. 1". On a side no code is
// left, and Close reports that nothing was chosen.
void PDCV::SELMASTRO() {
  if (rt::AllTrim(nodeKey_).empty()) return;
  CSELCODICE = nodeKey_.substr(1);
  // A code as wide as a master, such as " 5", takes the master's description, a longer one the
  // sub-master's.
  CSELDESCRI = rt::Len(CSELCODICE) == kMasterWidth ? table_.DES_MASTRO() : table_.DES_STRINO();
  Close();
}

void PDCV::NUOVO() {
  if (nodeKey_.empty() || !Button("NUOVO")->isEnabled()) return;
  const gui::BoxOwner owner(this);
  // The name has fixed places: the side in 1, the master in 2 to 31, the sub-master in 32 to 61.
  const PdcNewOpening opening{nodeKey_, rt::Left(nodeName_, 1), rt::SubStr(nodeName_, 2, 30),
                              rt::SubStr(nodeName_, 32, 30), "", ""};
  const PdcNewResult r = RunPdcNew(this, opening, table_.Folder());
  if (!r.ok) return;
  const AddResult added = AppendAccount(table_, {r.pe, r.codice, r.desMastro, r.desStrino, r.desSubcon});
  if (added != AddResult::kAdded) {
    shell::ERROR(AddFailureMessage(added, r.codice));
    return;
  }
  TREEVIEWADD();
  list_->Refresh();
}

// Reads the new account's names from the record the table stands on, so it must run before
// anything moves it. The master comes first because the sub-master hangs under it; existing nodes
// are kept.
void PDCV::TREEVIEWADD() {
  const std::string master = MasterNodeName(table_);
  QTreeWidgetItem* masterItem = Node(master);
  if (masterItem == nullptr) {
    QTreeWidgetItem* root = Node(table_.PE());
    if (root == nullptr) return;
    masterItem = AddNode(root, master, rt::RTrim(table_.DES_MASTRO()), true);
  }
  const std::string sub = SubMasterNodeName(table_);
  if (Node(sub) == nullptr) AddNode(masterItem, sub, rt::RTrim(table_.DES_STRINO()), true);
}

void PDCV::ELIMINA() {
  if (table_.Eof() || !Button("ELIMINA")->isEnabled()) return;
  const gui::BoxOwner owner(this);
  // Copied now, as the record cannot be relied on once it is deleted and TREEVIEWDEL needs all
  // four values.
  const std::string pe = table_.PE(), code = table_.CODICE();
  const std::string master = MasterNodeName(table_), sub = SubMasterNodeName(table_);
  if (DeleteAccount(table_) != DeleteOutcome::kDeleted) {
    list_->Refresh();
    return;
  }
  TREEVIEWDEL(pe, code, master, sub);
  table_.GoTop();
  list_->Refresh();
}

// Removes the nodes left without accounts. The sub-master must go first: deleting an item deletes
// its children, so removing the master before it would leave nodes_ pointing to a destroyed item.
// Deleting the only account of CASSA takes away CASSA and then its master LIQUIDITA.
void PDCV::TREEVIEWDEL(const std::string& pe, const std::string& code, const std::string& master,
                       const std::string& sub) {
  const QSignalBlocker block(tree_);
  const auto remove = [this](const std::string& name) {
    QTreeWidgetItem* item = Node(name);
    if (item == nullptr) return;
    if (tree_->currentItem() == item) tree_->setCurrentItem(item->parent());
    delete item;
    nodes_.erase(name);
  };
  if (!HasAccountUnder(pe, SubMasterOf(code), table_.Folder())) remove(sub);
  if (!HasAccountUnder(pe, MasterOf(code), table_.Folder())) remove(master);
}

void PDCV::ABBANDONA() { Close(); }

// Esc and the close box both reach QDialog's reject, so this brings them to Close as well.
void PDCV::reject() { ABBANDONA(); }

void PDCV::AIUTO() { ui::ShowHelpTopic(kHelpTopic); }

// Calls done and not reject, which would lead back here without end. The result follows from the
// code alone: an empty one is Rejected.
void PDCV::Close() {
  ready_ = false;
  done(CSELCODICE.empty() ? QDialog::Rejected : QDialog::Accepted);
}

AccountChoice PickAccount(QWidget* owner, const std::string& startNode, const std::string& folder) {
  PDCV picker(owner, true, startNode, folder);
  picker.exec();
  return {picker.CSELCODICE, picker.CSELDESCRI};
}

void OpenPianoDeiConti(QWidget* owner) {
  PDCV window(owner, false);
  window.exec();
}

}  // namespace accounts
