// DataBrowser: the table view of a DataBrowserModel, a browser over a
// DbServer.
//
// One row is current and it is the server's current record: selecting a row
// moves the server, and a movement of the server by code selects its row.
// Scrolling or moving the cursor past the loaded rows loads more; Ctrl+Home
// and Ctrl+End go to the first and last record without reading what lies
// between. The browser is one stop of the tab chain: arrows move inside it,
// Tab leaves it. Column widths are in characters of the browser's font, never
// narrower than the column's caption. A double
// click on a row calls CellDoubleClick (after the row became current), which
// subclasses override; the default emits cellDoubleClicked.
#ifndef ZUBO_PLATFORM_GUI_DATA_BROWSER_H_
#define ZUBO_PLATFORM_GUI_DATA_BROWSER_H_

#include <QTableView>
#include <memory>

#include "platform/gui/data_browser_model.h"

namespace gui {

class DataBrowser : public QTableView {
  Q_OBJECT

 public:
  explicit DataBrowser(QWidget* parent = nullptr);
  ~DataBrowser() override;

  // Shows `server` (not owned; see DataBrowserModel) with no columns;
  // nullptr detaches the browser.
  void SetServer(db::DbServer* server);
  db::DbServer* Server() const;
  DataBrowserModel* Model() const { return model_.get(); }

  // Reads the rows again around the server's current record (after changes
  // made without notifications, or by other workstations).
  void Refresh();

  // Adds a column and sizes it; false when the model refuses it.
  bool AddColumn(DataColumn column);
  // The column of the current cell; nullptr when there is none.
  const DataColumn* CurrentColumn() const;
  // Column width in characters (0 keeps the standard width).
  void SetColumnWidthChars(int column, int characters);

  // Wide enough for every column (the window opens showing them all), at
  // most nine tenths of the screen; the rows keep the standard height.
  QSize sizeHint() const override;

 Q_SIGNALS:
  void cellDoubleClicked(int row, int column);

 protected:
  virtual void CellDoubleClick();

  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // Coming back to the browser (from another window, a dialog or the till)
  // shows the records as they are stored now, not as they were painted.
  void focusInEvent(QFocusEvent* event) override;

 private:
  void FollowServer(int row);
  void OnScroll(int value);
  void FetchBeforeIfAtTop();

  std::unique_ptr<DataBrowserModel> model_;
  bool following_ = false;
};

}  // namespace gui

#endif  // ZUBO_PLATFORM_GUI_DATA_BROWSER_H_
