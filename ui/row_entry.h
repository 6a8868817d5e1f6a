// Row entry in a grid by keys: Return or Tab in a cell being typed in
// commits it and opens the next cell of the row that takes typing
// (Shift+Tab the one before); after the row's last such cell the focus goes
// on to the field that starts the next row. Return on a cell not being
// typed in opens it (or the next cell that takes typing). A grid entered
// with no cell chosen starts on the last row's first cell that takes typing.
// A cell the model refuses stays where it is, as the model put it back.
#ifndef ZUBO_UI_ROW_ENTRY_H_
#define ZUBO_UI_ROW_ENTRY_H_

class QTableView;
class QWidget;

namespace ui {

// Installs the row entry on `view`, replacing its item delegate; `next` (may
// be null) is where the focus goes after a row's last cell.
void InstallRowEntry(QTableView* view, QWidget* next);

}  // namespace ui

#endif  // ZUBO_UI_ROW_ENTRY_H_
