// AGENDA: the agenda window, an MDI child with the tree of nodes on the left
// (all entries, open, settled, their categories) and the list of the
// selected node's entries on the right. Its context menus add, edit, settle,
// view, delete and reopen entries, seek a date, and open the categories.
//
// Contract:
// - One TODO object (Table()) lives as long as the window; every action
//   first puts it on the record of the row it acts on. Rows() is aligned
//   with the list's rows at all times.
// - The list is rebuilt in full for every node change, sort, calendar
//   choice and refresh; a sort by memo text holds for one build only.
// - When the focus comes back to the agenda from outside it (another
//   window, a box, another program) the rows are read again (REREAD).
// - Keys: Insert adds, Enter edits an open entry (views a settled one),
//   Delete removes; the menu key opens the context menu.
// - Printing, export and balances belong to the due-date prints: their menu
//   items are disabled with "non ancora disponibile" until those land.
#ifndef ZUBO_DUEDATES_AGENDA_H_
#define ZUBO_DUEDATES_AGENDA_H_

#include <QWidget>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "duedates/core/todo.h"
#include "duedates/logic/agenda_model.h"
#include "platform/rt/date.h"

class QMdiArea;
class QMenu;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace duedates {

class AGENDA : public QWidget {
  Q_OBJECT

 public:
  explicit AGENDA(QWidget* owner = nullptr, const rt::Date& today = rt::Date::Today());
  ~AGENDA() override;

  TODO& Table() { return *todo_; }
  QTreeWidget* Tree() const { return tree_; }
  QTableWidget* List() const { return list_; }
  const std::vector<AgendaRow>& Rows() const { return rows_; }
  const std::string& CurrentNode() const { return cnodo_; }

  void INITDATA();
  void BUILDLIST();
  // The node's rows read again as the due dates stand now, the clerk's row,
  // selection, order and scroll kept.
  void REREAD();
  void TREEVIEWUPDATE();
  void SelectNode(const std::string& key);
  // Selects list row `index` (0-based) and puts the table on its record.
  void SelectRow(int index);
  int SelectedRow() const;

  void MEMOADD() { MEMOEDIT('N'); }
  void MEMOEDIT(char mode = 'M');
  void MEMOOK() { MEMOEDIT('K'); }
  void MEMOVIEW() { MEMOEDIT('V'); }
  void MEMOELIMINA();
  void MEMORECUPERA();
  void CALENDAR();
  void AGENDACAT();
  void EXPANDALL();
  void COLLAPSEALL();
  void SortBy(int column);
  void AIUTO();
  void ABBANDONA();

  // The context menu the list offers at `row` (-1: no row); the caller owns it.
  QMenu* ContextMenu(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillRows();
  void GoToDate();
  void ScrollTo(int row);
  void NodeChanged();
  QTreeWidgetItem* NodeItem(const std::string& key) const;

  std::unique_ptr<TODO> todo_;
  rt::Date today_;
  QTreeWidget* tree_;
  QTableWidget* list_;
  std::vector<AgendaRow> rows_;
  std::string cnodo_;
  std::set<std::string> acatnodi_;
  rt::Date sdatavai_;
  bool byText_ = false;
  bool shownByText_ = false;  // the order the rows shown were built in
  bool rereadQueued_ = false;
  bool lpronto_ = true;
};

// The menu command: the agenda in the MDI area (brought forward when open).
void OpenAgenda(QMdiArea* area);

}  // namespace duedates

#endif  // ZUBO_DUEDATES_AGENDA_H_
