// DataBrowserModel: a table model over a DbServer, for QTableView.
//
// Contract:
// - Lazy: the model never counts or reads the whole table. It holds the
//   record numbers of a run of consecutive rows of the server's order, scope
//   and filter, anchored at a record (the top at first) and extended on demand:
//   at the end through canFetchMore/fetchMore, at the start through
//   FetchBefore. Opening a table of any size reads one batch of rows.
// - Rows are read in blocks around the row asked for and cached with their
//   texts and colours, so painting never touches the table.
// - The rows are walked and read with a cursor of the model's own on the same
//   file (the server's order, scopes and filter copied to it), so the server's
//   position is never disturbed. When such a cursor cannot be opened (an
//   exclusive server, index files added with SetIndex) the model walks the
//   server itself, notifications suspended and its state put back (tables
//   related to it follow that walk and are put back with it). A filter given
//   as a predicate must read the record it is handed, not a table it captured.
// - The row of the server's current record shows the server's values, pending
//   changes included.
// - Notifications of the server: a field change redraws the current row, a
//   delete removes its row; an append, a recall, a change of order, scope or
//   filter and movements to a record outside the rows rebuild the rows around
//   the current record once the event loop runs (many notifications, one
//   rebuild); "whole file changed" rebuilds at once. currentRowChanged tells
//   the view where the server's current record is.
// - Numbers show the Italian decimal comma. An edited cell's text is read
//   through the column's picture with the decimal comma (a point and no
//   comma also means decimals); a number handed over as a number is stored
//   as it stands.
// - The server must outlive the model or be closed first (the model lets go
//   of it on its close notification).
#ifndef ZUBO_PLATFORM_GUI_DATA_BROWSER_MODEL_H_
#define ZUBO_PLATFORM_GUI_DATA_BROWSER_MODEL_H_

#include <QAbstractTableModel>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/db/dbserver.h"
#include "platform/gui/data_column.h"

namespace gui {

class DataBrowserModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // Rows read per step of fetchMore and FetchBefore, and around an anchor.
  static constexpr int kBatch = 100;

  explicit DataBrowserModel(db::DbServer* server, QObject* parent = nullptr);
  ~DataBrowserModel() override;

  db::DbServer* Server() const { return server_; }

  // False (and nothing added) when the field is not in the table or the
  // expression does not compile; the reason goes to ColumnError().
  bool AddColumn(DataColumn column);
  const DataColumn& Column(int n) const { return columns_[static_cast<size_t>(n)].spec; }
  int ColumnIndex(std::string_view name) const;  // -1 when absent
  const std::string& ColumnError() const { return columnError_; }

  // 0 when the row is not loaded.
  uint32_t RecNoAt(int row) const;
  // -1 when the record is not among the loaded rows.
  int RowOf(uint32_t recno) const;
  // The row of the server's current record; -1 at EOF or outside the rows.
  int CurrentRow() const;
  // The cell's value, read through the cache.
  db::Value ValueAt(int row, int column) const;

  // Moves the server to the row's record (the user selected it).
  bool MoveServerTo(int row);

  // Rebuilds the rows around the server's current record (the top at EOF).
  void Refresh();
  void RefreshAtTop();
  void RefreshAtBottom();
  // Reads the texts of the loaded rows again, keeping the rows and their
  // order (a record changed by another window or workstation shows its
  // stored values, the current one too, read again into the table unless
  // the table holds it locked); cheap: only what is painted is read.
  void RereadTexts();
  // Rows before the first loaded one exist.
  bool CanFetchBefore() const;
  // Loads up to kBatch rows before the first one; returns how many.
  int FetchBefore();

  // Rebuilds done so far (each one a model reset); for tests and diagnostics.
  int RefreshCount() const { return refreshCount_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 Q_SIGNALS:
  // The server's current record is at `row` (-1: not among the rows).
  void currentRowChanged(int row);

 private:
  class Walk;
  struct Cell {
    db::Value value;
    QString text;
    CellColors colors;
  };
  struct ColumnState {
    DataColumn spec;
    int fieldPos = 0;  // 1-based, field columns
    std::optional<db::Expr> expr;
    char type = 'C';  // of the value, for alignment and default picture
    std::string picture;
  };
  enum Pending : unsigned { kNone = 0, kRebuild = 1, kFollow = 2 };

  void OnNotification(const db::Notification& n);
  void Schedule(unsigned what);
  void RunPending();
  db::DbState CurrentConfig() const;
  void Rebuild(std::optional<uint32_t> anchor, bool atBottom);
  void EmitCurrent();
  void Detach();
  const std::vector<Cell>* RowCells(int row) const;
  void LoadBlock(int row) const;
  std::vector<Cell> ReadRow(const db::DbServer& record) const;
  void InvalidateCache() const;

  db::DbServer* server_;
  int observer_ = 0;
  std::unique_ptr<db::DbServer> reader_;
  std::vector<ColumnState> columns_;
  std::string columnError_;

  std::deque<uint32_t> recs_;
  bool atTop_ = true;
  bool atBottom_ = true;
  // The order, scopes and filter the rows were walked with (recno unused).
  db::DbState config_;

  // Cached rows [cacheFirst_, cacheFirst_ + cache_.size()).
  mutable int cacheFirst_ = 0;
  mutable std::deque<std::vector<Cell>> cache_;

  unsigned pending_ = kNone;
  QTimer timer_;
  int lastCurrent_ = -2;
  int refreshCount_ = 0;
};

}  // namespace gui

#endif  // ZUBO_PLATFORM_GUI_DATA_BROWSER_MODEL_H_
