/*
 * Shows the due dates as a tree of nodes beside a list of the chosen node's entries, and runs the
 * actions on them. A change of node stores its key in cnodo_ and goes through NodeChanged to
 * BUILDLIST, which reads rows_ from the table and has FillRows draw them. List row r and rows_[r]
 * stand for the same record, so an action finds its record number there. lpronto_ is false while
 * the rows are rebuilt, which keeps cell changes and re-reads out. Saving or reopening an entry
 * rebuilds the list, while a deletion takes out just its row.
 */
#include "duedates/agenda.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "duedates/agenda_hooks.h"
#include "duedates/agendacat.h"
#include "duedates/qtext.h"
#include "duedates/core/agenda_text.h"
#include "duedates/logic/memo_actions.h"
#include "duedates/memodlg.h"
#include "platform/gui/qt_message_sink.h"
#include "ui/calendario.h"
#include "ui/help_display.h"
#include "ui/images.h"

namespace duedates {
namespace {

// Role under which a tree item keeps its node key. The caption cannot serve: the same category may
// stand under both the open and the settled node.
constexpr int kKeyRole = Qt::UserRole + 1;
// Indexed by a row's icon value minus one, so the order here must follow those values, which start
// at 1: value 2 draws "EUROR".
constexpr const char* kRowIcons[] = {"NO_ICO", "EUROR", "EUROV", "SMICONOK", "INGRA"};
// How many rows below its target ScrollTo tries to bring into view.
constexpr int kLookAhead = 16;


// The busy pointer for the lifetime of the guard.
class BusyPointer {
 public:
  // Qt stacks override cursors, so guards may nest: MEMORECUPERA holds one while BUILDLIST sets
  // and drops its own.
  BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyPointer() { QApplication::restoreOverrideCursor(); }
  // A copy would restore a cursor it had not set, and so take away an outer guard's.
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
};

// A menu item; the keys typed on behind one that opens a window (all but
// those that only fold the tree or close the agenda) are for that window.
QAction* AddAction(QMenu* menu, const QString& text, std::function<void()> run, bool opensWindow = true) {
  QAction* action = menu->addAction(text);
  // The menu is the connection's context and its parent, the agenda, is the widget the opening
  // runs on, so a menu without a parent must not be passed.
  QObject::connect(action, &QAction::triggered, menu, [menu, run = std::move(run), opensWindow] {
    opensWindow ? gui::RunOpeningKey(menu->parentWidget(), run) : run();
  });
  return action;
}

// A menu item whose window is not built yet.
QAction* AddHook(QMenu* menu, const QString& text, const std::function<void(AGENDA&)>& hook, AGENDA* agenda) {
  QAction* action = menu->addAction(text);
  // The hook is copied into the handler, so a menu already built keeps the one it was given. An
  // empty hook leaves the item visible but disabled.
  if (hook) {
    QObject::connect(action, &QAction::triggered, menu,
                     [hook, agenda] { gui::RunOpeningKey(agenda, [hook, agenda] { hook(*agenda); }); });
  } else {
    action->setEnabled(false);
    action->setToolTip("non ancora disponibile");
  }
  return action;
}

}  // namespace

// sdatavai_ starts as today, so the first list opens on the row that GoToDate finds for that date.
AGENDA::AGENDA(QWidget* owner, const rt::Date& today)
    : QWidget(owner), todo_(std::make_unique<TODO>()), today_(today), sdatavai_(today) {
  setObjectName("AGENDA");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Q("Agenda e Scadenze" + std::string(14, ' ') + DATAEXT(today_)));
  setWindowIcon(QIcon(ui::LoadImage("CALENDAR")));
  auto* split = new QSplitter(this);
  tree_ = new QTreeWidget(split);
  tree_->setObjectName("TREE");
  tree_->setHeaderHidden(true);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  list_ = new QTableWidget(0, 4, split);
  list_->setObjectName("LIST");
  list_->setHorizontalHeaderLabels({"      Data", "  Ora", Q(std::string(37, ' ') + "Memo"), "Importo     "});
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  list_->verticalHeader()->hide();
  list_->setIconSize(QSize(16, 16));
  const QFontMetrics fm(list_->font());
  const int widths[] = {10, 6, 29, 10};
  for (int c = 0; c < 4; ++c) list_->setColumnWidth(c, fm.averageCharWidth() * widths[c] + 24);
  list_->setWordWrap(false);
  // The memo column takes the width the others leave, so its share in the widths above does not
  // hold.
  list_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
  // Key presses then reach eventFilter before the list or the tree acts on them.
  list_->installEventFilter(this);
  tree_->installEventFilter(this);
  split->setStretchFactor(1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(split);

  connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    // Null means that no item is current any more; cnodo_ then keeps its last key.
    if (item == nullptr) return;
    cnodo_ = item->data(0, kKeyRole).toString().toStdString();
    NodeChanged();
  });
  connect(tree_, &QTreeWidget::itemExpanded, this,
          [](QTreeWidgetItem* item) { item->setIcon(0, QIcon(ui::LoadImage("OPENBOOK"))); });
  connect(tree_, &QTreeWidget::itemCollapsed, this,
          [](QTreeWidgetItem* item) { item->setIcon(0, QIcon(ui::LoadImage("BOOK"))); });
  connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    QMenu menu(this);
    AddAction(&menu, "&Categorie", [this] { AGENDACAT(); });
    menu.addSeparator();
    AddAction(&menu, "&Espande", [this] { EXPANDALL(); }, false);
    AddAction(&menu, "&Comprime", [this] { COLLAPSEALL(); }, false);
    menu.addSeparator();
    AddAction(&menu, "&Aiuto", [this] { AIUTO(); })->setEnabled(ui::HelpAvailable("Agenda"));
    menu.addSeparator();
    AddAction(&menu, "Chiu&di agenda", [this] { ABBANDONA(); }, false);
    menu.exec(tree_->viewport()->mapToGlobal(pos));
  });
  connect(list_, &QTableWidget::currentCellChanged, this, [this](int row) {
    // During a rebuild the list and rows_ may disagree, so the table moves only while lpronto_
    // holds and the row exists in rows_.
    if (lpronto_ && row >= 0 && row < static_cast<int>(rows_.size())) todo_->GoTo(rows_[row].recno);
  });
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    const int row = list_->rowAt(pos.y());
    // The entry under the pointer is selected first, because the menu's actions work on
    // SelectedRow.
    if (row >= 0) SelectRow(row);
    std::unique_ptr<QMenu> menu(ContextMenu(row));
    menu->exec(list_->viewport()->mapToGlobal(pos));
  });
  connect(list_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { SortBy(c); });
  // Coming back to the agenda from another window, a box or another
  // program, the clerk finds the due dates as they stand now: payments made
  // meanwhile, here or on another workstation, change what they ask.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    const auto inside = [this](const QWidget* w) { return w != nullptr && (w == this || isAncestorOf(w)); };
    // Just a move from outside to inside counts: going from the tree to the list reads nothing.
    if (!inside(now) || inside(old) || rereadQueued_) return;
    rereadQueued_ = true;
    // The zero delay lets the focus change finish before the rows are replaced, and rereadQueued_
    // folds several changes into one read.
    QTimer::singleShot(0, this, [this] {
      rereadQueued_ = false;
      REREAD();
    });
  });
  // Comes last, because SelectNode relies on the currentItemChanged connection above to build the
  // first list.
  INITDATA();
}

AGENDA::~AGENDA() = default;

// Walks the tree until a key matches. Null for an unknown key is how TREEVIEWUPDATE learns that a
// state node has to be made.
QTreeWidgetItem* AGENDA::NodeItem(const std::string& key) const {
  for (QTreeWidgetItemIterator it(tree_); *it != nullptr; ++it) {
    if ((*it)->data(0, kKeyRole).toString().toStdString() == key) return *it;
  }
  return nullptr;
}

// Rebuilds the tree from the table, then selects the open node, or the root when nothing is open.
// BuildTree has to give a parent before its children, since the parent is looked up among the
// items already made; a child that came first would land at the top level.
void AGENDA::INITDATA() {
  bool open = false;
  {
    // Blocked so that clearing and refilling set off no list build on a half-made tree; SelectNode
    // does it after the block has ended.
    const QSignalBlocker block(tree_);
    tree_->clear();
    acatnodi_.clear();
    for (const AgendaNode& node : BuildTree(*todo_)) {
      QTreeWidgetItem* parent = node.parent.empty() ? nullptr : NodeItem(node.parent);
      auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
      item->setText(0, Q(node.caption));
      item->setData(0, kKeyRole, Q(node.key));
      item->setIcon(0, QIcon(ui::LoadImage("BOOK")));
      if (node.key == kOpenNode) open = true;
      // Collects the category nodes, those whose parent is not the root: "Tasse" under "Aperte"
      // goes in, "Aperte" itself does not.
      if (!node.parent.empty() && node.parent != kRootNode) acatnodi_.insert(node.key);
    }
    tree_->expandItem(NodeItem(std::string(kRootNode)));
  }
  SelectNode(std::string(open ? kOpenNode : kRootNode));
}

// setCurrentItem reports a change only when the item differs, so a node that is already current is
// refreshed by calling NodeChanged directly. An unknown key changes nothing.
void AGENDA::SelectNode(const std::string& key) {
  QTreeWidgetItem* item = NodeItem(key);
  if (item == nullptr) return;
  if (tree_->currentItem() == item) {
    cnodo_ = key;
    NodeChanged();
  } else {
    tree_->setCurrentItem(item);
  }
}

void AGENDA::NodeChanged() { BUILDLIST(); }

// Unlike BUILDLIST it seeks no date, and it uses shownByText_: after a sort by memo byText_ is
// already false again, while the rows shown are still in memo order.
void AGENDA::REREAD() {
  // A box open over the agenda works on its table's record: it is left
  // alone, and the rows are read when the focus comes back from it.
  if (!lpronto_ || cnodo_.empty() || QApplication::activeModalWidget() != nullptr) return;
  const int selected = SelectedRow();
  const uint32_t recno = selected >= 0 ? rows_[static_cast<size_t>(selected)].recno : 0;
  const int scrolled = list_->verticalScrollBar()->value();
  lpronto_ = false;
  rows_ = BuildRows(*todo_, cnodo_, shownByText_);
  FillRows();
  lpronto_ = true;
  list_->verticalScrollBar()->setValue(scrolled);
  if (selected < 0 || rows_.empty()) return;
  // The clerk's row, or the one now in its place when it left the node.
  int row = std::min(selected, static_cast<int>(rows_.size()) - 1);
  // Example: row 4 was selected and its record has gone, leaving four rows. min(4, 3) gives row 3,
  // and this search finds no match to change it.
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].recno == recno) row = static_cast<int>(i);
  }
  SelectRow(row);
}

// Builds the list for cnodo_, selects the first row and then, if sdatavai_ holds a date, moves to
// the row for it. The date is not used up: later node changes seek it too, until a sort or a saved
// memo empties it or the calendar gives another.
void AGENDA::BUILDLIST() {
  BusyPointer busy;
  lpronto_ = false;
  shownByText_ = byText_;
  rows_ = BuildRows(*todo_, cnodo_, byText_);
  FillRows();
  lpronto_ = true;
  if (!rows_.empty()) {
    SelectRow(0);
    if (!sdatavai_.IsEmpty()) GoToDate();
  }
}

// Draws rows_ one to one into the list, with the list's signals blocked so that a shifting current
// cell moves nothing. It selects no row; that is left to the callers.
void AGENDA::FillRows() {
  const QSignalBlocker block(list_);
  list_->clearContents();
  list_->setRowCount(static_cast<int>(rows_.size()));
  for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
    const AgendaRow& row = rows_[r];
    auto* date = new QTableWidgetItem(Q(rt::DTOC(row.date)));
    date->setData(Qt::UserRole, row.recno);
    date->setIcon(QIcon(ui::LoadImage(kRowIcons[static_cast<int>(row.icon) - 1])));
    list_->setItem(r, 0, date);
    list_->setItem(r, 1, new QTableWidgetItem(Q(row.time)));
    list_->setItem(r, 2, new QTableWidgetItem(Q(row.text)));
    auto* amount = new QTableWidgetItem(Q(row.amount));
    amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    list_->setItem(r, 3, amount);
  }
}

// Moves the table itself as well, because currentCellChanged stays silent when the row is already
// current. An index outside rows_ is ignored, so callers may pass one unchecked.
void AGENDA::SelectRow(int index) {
  if (index < 0 || index >= static_cast<int>(rows_.size())) return;
  list_->setCurrentCell(index, 0);
  list_->selectRow(index);
  todo_->GoTo(rows_[index].recno);
}

// Qt keeps a current cell even when the selection has been cleared, so both are asked. After
// clearSelection the answer is -1 until a row is selected again.
int AGENDA::SelectedRow() const {
  const int row = list_->currentRow();
  return row >= 0 && row < static_cast<int>(rows_.size()) && list_->item(row, 0)->isSelected() ? row : -1;
}

// Scrolls to a row further down and then back to the target, so that the entries after it show
// too. With 10 rows and target 3, offsets 16 down to 8 overshoot and 6 brings in row 9. The target
// must be a valid row; offset 0 then fits at the latest.
void AGENDA::ScrollTo(int row) {
  for (int k = kLookAhead; k >= 0; k -= 2) {
    if (row + k < list_->rowCount()) {
      list_->scrollToItem(list_->item(row + k, 0));
      break;
    }
  }
  list_->scrollToItem(list_->item(row, 0));
}

// The table is put in the node's order before SeekDateRow looks for sdatavai_. When no row is
// found, the first is selected.
void AGENDA::GoToDate() {
  SetNodeOrder(*todo_, cnodo_, false);
  const std::optional<size_t> row = SeekDateRow(*todo_, cnodo_, sdatavai_, rows_);
  if (!row) {
    SelectRow(0);
    return;
  }
  SelectRow(static_cast<int>(*row));
  ScrollTo(static_cast<int>(*row));
}

// Column 2 gives one build in memo order, columns 0 and 1 the usual order, and column 3, the
// amount, is ignored. The row is found again by record number, as its index may change. sdatavai_
// is emptied first, or BUILDLIST would jump to a date.
void AGENDA::SortBy(int column) {
  if (rows_.empty() || column == 3) return;
  const int selected = SelectedRow();
  const uint32_t recno = selected >= 0 ? rows_[selected].recno : 0;
  byText_ = column == 2;
  sdatavai_ = rt::Date();
  BUILDLIST();
  byText_ = false;
  // Drops the first row, which BUILDLIST has just selected, before the earlier one is looked for.
  list_->clearSelection();
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].recno == recno) {
      SelectRow(static_cast<int>(i));
      ScrollTo(static_cast<int>(i));
      break;
    }
  }
}

// Expects the table on the entry just changed, whose state and category name the node to add if
// acatnodi_ lacks it. That has to be read before BUILDLIST, which moves the table to other
// records. Nodes are added here, not removed; INITDATA builds the tree afresh.
void AGENDA::TREEVIEWUPDATE() {
  if (const std::optional<AgendaNode> node = CategoryNodeOf(*todo_); node && !acatnodi_.count(node->key)) {
    // The state node exists only when the tree was built with entries of
    // that state: a first entry of the other state brings it in.
    QTreeWidgetItem* parent = NodeItem(node->parent);
    if (parent == nullptr) {
      parent = new QTreeWidgetItem(NodeItem(std::string(kRootNode)));
      parent->setText(0, node->parent == kOpenNode ? "Aperte" : "Evase");
      parent->setData(0, kKeyRole, Q(node->parent));
      parent->setIcon(0, QIcon(ui::LoadImage("BOOK")));
    }
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, Q(node->caption));
    item->setData(0, kKeyRole, Q(node->key));
    item->setIcon(0, QIcon(ui::LoadImage("BOOK")));
    // A new item is appended last, so the siblings are sorted to give it its alphabetical place.
    parent->sortChildren(0, Qt::AscendingOrder);
    acatnodi_.insert(node->key);
  }
  BUILDLIST();
}

// Mode 'N' needs no selected row; the other modes stop without one. The dialog works on the
// agenda's own table and gets TREEVIEWUPDATE as a callback, so the list can change while it is
// open; that is why the saved entry is then found by record number and not by row.
void AGENDA::MEMOEDIT(char mode) {
  if (mode != 'N') {
    const int row = SelectedRow();
    if (row < 0) return;
    todo_->GoTo(rows_[row].recno);
  }
  MEMODLG dialog(this, *todo_, mode, today_, [this] { TREEVIEWUPDATE(); });
  dialog.exec();
  if (!dialog.LOK()) return;
  const uint32_t recno = dialog.RecNo();
  sdatavai_ = rt::Date();
  // TREEVIEWUPDATE takes the category from the current record, so the table goes to the saved one
  // first.
  todo_->GoTo(recno);
  TREEVIEWUPDATE();
  list_->clearSelection();
  // The entry may have left the shown node, as one settled under the open node does. Nothing
  // matches then, and no row stays selected.
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].recno == recno) {
      SelectRow(static_cast<int>(i));
      ScrollTo(static_cast<int>(i));
      return;
    }
  }
}

// Takes the entry out of rows_ and the list together, without a rebuild, so the two stay aligned.
// The row that moved up is selected, or the new last one: with row 2 of three deleted, min(2, 1)
// gives 1.
void AGENDA::MEMOELIMINA() {
  const int row = SelectedRow();
  if (row < 0) return;
  // Qualified, because the member of the same name hides the free function.
  if (duedates::MEMOELIMINA(*todo_, rows_[row].recno) != DeleteResult::kDeleted) return;
  rows_.erase(rows_.begin() + row);
  list_->removeRow(row);
  if (!rows_.empty()) SelectRow(std::min(row, static_cast<int>(rows_.size()) - 1));
}

// Keeps the record number across the rebuild, where the entry's row may change. Under the settled
// node a reopened entry is no longer listed, and the selection stays where BUILDLIST put it.
void AGENDA::MEMORECUPERA() {
  const int row = SelectedRow();
  if (row < 0) return;
  const uint32_t recno = rows_[row].recno;
  BusyPointer busy;
  if (!duedates::MEMORECUPERA(*todo_, recno, today_)) return;
  TREEVIEWUPDATE();
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].recno == recno) SelectRow(static_cast<int>(i));
  }
}

// Starts from the selected entry's date, or from today without one. The date chosen goes into
// sdatavai_ for BUILDLIST to seek; an empty one leaves the list alone.
void AGENDA::CALENDAR() {
  const int row = SelectedRow();
  rt::Date start = today_;
  if (row >= 0) {
    start = rows_[row].date;
    todo_->GoTo(rows_[row].recno);
  }
  ui::CALENDARIO dialog(this, start);
  dialog.exec();
  if (dialog.DGODATA().IsEmpty()) return;
  sdatavai_ = dialog.DGODATA();
  BUILDLIST();
}

void AGENDA::AGENDACAT() {
  duedates::AGENDACAT dialog(this);
  dialog.exec();
}

// Opens the current node, or the root when none is current; the nodes beneath keep their own
// state. COLLAPSEALL picks its item the same way.
void AGENDA::EXPANDALL() {
  QTreeWidgetItem* item = tree_->currentItem() != nullptr ? tree_->currentItem() : NodeItem(std::string(kRootNode));
  if (item != nullptr) tree_->expandItem(item);
}

void AGENDA::COLLAPSEALL() {
  QTreeWidgetItem* item = tree_->currentItem() != nullptr ? tree_->currentItem() : NodeItem(std::string(kRootNode));
  if (item != nullptr) tree_->collapseItem(item);
}

void AGENDA::AIUTO() { ui::ShowHelpTopic("Agenda"); }

// In an MDI area the parent is the frame, and closing it closes the agenda too; a free-standing
// agenda closes itself.
void AGENDA::ABBANDONA() {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
    sub->close();
  } else {
    close();
  }
}

// Chooses among three menus: no row, a settled entry, an open one. The row must be negative or a
// valid index into rows_, as it is not checked further. "Rimuovi" and "Elimina" run the same
// MEMOELIMINA.
QMenu* AGENDA::ContextMenu(int row) {
  auto* menu = new QMenu(this);
  const AgendaHooks& hooks = CurrentAgendaHooks();
  const bool help = ui::HelpAvailable("Agenda");
  if (row < 0) {
    AddAction(menu, "&Inserisci", [this] { MEMOADD(); });
    menu->addSeparator();
    AddHook(menu, "Stam&pa", hooks.stampa, this);
    menu->addSeparator();
    AddAction(menu, "&Calendario", [this] { CALENDAR(); });
    menu->addSeparator();
    AddAction(menu, "&Aiuto", [this] { AIUTO(); })->setEnabled(help);
    menu->addSeparator();
    AddAction(menu, "Chiu&di agenda", [this] { ABBANDONA(); }, false);
  } else if (rows_[row].settled) {
    AddAction(menu, "Recup&era", [this] { MEMORECUPERA(); });
    AddAction(menu, "&Visualizza", [this] { MEMOVIEW(); });
    AddAction(menu, "&Rimuovi", [this] { MEMOELIMINA(); });
    menu->addSeparator();
    AddHook(menu, "Esporta &dati", hooks.expage, this);
    menu->addSeparator();
    AddAction(menu, "&Calendario", [this] { CALENDAR(); });
    menu->addSeparator();
    AddAction(menu, "&Aiuto", [this] { AIUTO(); })->setEnabled(help);
    menu->addSeparator();
    AddAction(menu, "Chiu&di agenda", [this] { ABBANDONA(); }, false);
  } else {
    AddAction(menu, "&Inserisci", [this] { MEMOADD(); });
    AddAction(menu, "&Modifica", [this] { MEMOEDIT(); });
    AddAction(menu, "E&vadi", [this] { MEMOOK(); });
    AddAction(menu, "&Elimina", [this] { MEMOELIMINA(); });
    menu->addSeparator();
    AddHook(menu, "Stam&pa", hooks.stampa, this);
    AddHook(menu, "&Saldi", hooks.saldi, this);
    menu->addSeparator();
    AddAction(menu, "&Calendario", [this] { CALENDAR(); });
    menu->addSeparator();
    AddAction(menu, "&Aiuto", [this] { AIUTO(); })->setEnabled(help);
    menu->addSeparator();
    AddAction(menu, "Chiu&di agenda", [this] { ABBANDONA(); }, false);
  }
  return menu;
}

// Returning true uses the key up, so the view does not act on it as well; other keys go on to the
// view.
bool AGENDA::eventFilter(QObject* watched, QEvent* event) {
  // Shift+F10 opens the menu of the entry or node under the cursor, as the
  // Menu key does: the menus hold every action of the agenda.
  if ((watched == list_ || watched == tree_) && event->type() == QEvent::KeyPress) {
    const auto* press = static_cast<QKeyEvent*>(event);
    // Esc closes the agenda, as it closes every list window.
    if (press->key() == Qt::Key_Escape && press->modifiers() == Qt::NoModifier) {
      ABBANDONA();
      return true;
    }
    if (press->key() == Qt::Key_F10 && press->modifiers() == Qt::ShiftModifier) {
      auto* view = static_cast<QAbstractItemView*>(watched);
      const QModelIndex at = view->currentIndex();
      // Raising the view's own signal runs the handler connected in the constructor, with the
      // middle of the current cell as the position.
      emit view->customContextMenuRequested(at.isValid() ? view->visualRect(at).center() : QPoint(-1, -1));
      return true;
    }
  }
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Enter and Delete need a selected row and otherwise pass on to the list; Insert works without
    // one.
    const int row = SelectedRow();
    // The keys typed on behind these are for the memo's window.
    if (key == Qt::Key_Insert) {
      gui::RunOpeningKey(this, [this] { MEMOADD(); });
      return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && row >= 0) {
      gui::RunOpeningKey(this, [this, row] { rows_[row].settled ? MEMOVIEW() : MEMOEDIT(); });
      return true;
    }
    if (key == Qt::Key_Delete && row >= 0) {
      MEMOELIMINA();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Keeps one agenda per area: one already there is activated, and a new one is made only if the
// search finds none.
void OpenAgenda(QMdiArea* area) {
  if (area == nullptr) return;
  for (QMdiSubWindow* sub : area->subWindowList()) {
    if (qobject_cast<AGENDA*>(sub->widget()) != nullptr) {
      area->setActiveSubWindow(sub);
      return;
    }
  }
  auto* agenda = new AGENDA;
  // The area wraps the agenda in a frame that becomes its parent, the one ABBANDONA looks for.
  QMdiSubWindow* sub = area->addSubWindow(agenda);
  sub->resize(700, 375);
  sub->show();
  agenda->List()->setFocus();
}

}  // namespace duedates
