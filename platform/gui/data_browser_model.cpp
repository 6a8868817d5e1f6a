/*
 * Feeds a Qt table view from a DbServer: it keeps a window of record numbers that grows in batches
 * at either end, and a smaller cache of texts and colours filled when a cell is asked for. Rows
 * are walked on a second cursor over the same file, or on the server itself when there is no such
 * cursor. Server notifications either patch the rows at once or leave a flag for a zero-delay
 * timer. The record numbers, the cache and cacheFirst_ must shift together, or cells would show
 * another record's values.
 */
#include "platform/gui/data_browser_model.h"

#include <QBrush>
#include <algorithm>
#include <utility>

#include "platform/rt/picture.h"
#include "platform/rt/text.h"
#include "platform/rt/typed_number.h"

namespace gui {

namespace browser_model_detail {

QString ToQString(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

char TypeOf(const db::Value& v) {
  if (std::holds_alternative<double>(v)) return 'N';
  if (std::holds_alternative<rt::Date>(v)) return 'D';
  if (std::holds_alternative<bool>(v)) return 'L';
  return 'C';
}

// The record number is left out on purpose: a mere movement must not count as a change that calls
// for a rebuild.
bool SameConfig(const db::DbState& a, const db::DbState& b) {
  return a.order == b.order && a.top == b.top && a.bottom == b.bottom && a.filter == b.filter;
}

// Names are compared place by place, counting from 1, so the same orders in another sequence do
// not match.
bool SameOrders(db::DbServer& a, db::DbServer& b) {
  if (a.OrderCount() != b.OrderCount()) return false;
  for (int n = 1; n <= a.OrderCount(); ++n) {
    if (a.OrderName(n) != b.OrderName(n)) return false;
  }
  return true;
}

// Rows read into the cache around a row that was asked for.
constexpr int kBlockBefore = 32;
constexpr int kBlockSize = 128;

}  // namespace browser_model_detail

using browser_model_detail::ToQString;

// A cursor to walk and read rows on, under the order, scopes and filter the
// rows were built with: the model's own reader, or else the server itself,
// whose notifications stay suspended and whose state is put back at the end.
class DataBrowserModel::Walk {
 public:
  explicit Walk(const DataBrowserModel& m)
      : server_(*m.server_), cursor_(m.reader_ ? *m.reader_ : *m.server_), own_(!m.reader_),
        config_(m.config_) {
    if (own_) {
      // Suspended before the first movement and resumed only after the state is restored, so that
      // neither the walk nor the return reaches OnNotification as a movement of the user's record.
      server_.SuspendNotification();
      saved_ = server_.SaveState();
    }
  }
  ~Walk() {
    if (own_) {
      server_.RestoreState(saved_);
      server_.ResetNotification();
    }
  }
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  db::DbServer& cursor() { return cursor_; }
  // At `recno` (0: EOF) under the walk's order, scopes and filter.
  void At(uint32_t recno) {
    // The whole state is restored, not just the position, because the cursor may still carry the
    // order or filter of an earlier walk.
    db::DbState s = config_;
    s.recno = recno;
    cursor_.RestoreState(s);
  }
  bool Top() {
    At(0);
    return cursor_.GoTop();
  }
  bool Bottom() {
    At(0);
    return cursor_.GoBottom();
  }
  // Up to `n` records after (forward) or before the cursor, in walking
  // order; `end` tells whether the walk met the end of the rows.
  std::vector<uint32_t> Collect(int n, bool forward, bool* end) {
    std::vector<uint32_t> out;
    *end = false;
    for (int i = 0; i < n; ++i) {
      // The end is known only when a Skip fails. If exactly n records were left, end stays false
      // and the next fetch finds none and settles it.
      if (!cursor_.Skip(forward ? 1 : -1)) {
        *end = true;
        break;
      }
      out.push_back(cursor_.RecNo());
    }
    return out;
  }

 private:
  db::DbServer& server_;
  db::DbServer& cursor_;
  const bool own_;
  const db::DbState config_;
  db::DbState saved_;
};

DataBrowserModel::DataBrowserModel(db::DbServer* server, QObject* parent)
    : QAbstractTableModel(parent), server_(server) {
  // Single shot with no delay: it fires once from the event loop, after the calls that are running
  // now have returned.
  timer_.setSingleShot(true);
  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, &DataBrowserModel::RunPending);
  if (!server_ || !server_->IsOpen()) {
    server_ = nullptr;
    return;
  }
  observer_ = server_->Attach([this](const db::Notification& n) { OnNotification(n); });
  reader_ = std::make_unique<db::DbServer>();
  // Without a reader that has the server's orders the model still works, but each Walk then
  // borrows the server and has to put it back.
  if (!reader_->Open(server_->Path(), true, true) ||
      !browser_model_detail::SameOrders(*reader_, *server_)) {
    reader_.reset();
  }
  Refresh();
}

DataBrowserModel::~DataBrowserModel() { Detach(); }

// Clearing observer_ makes a second call harmless: the destructor calls this again after a close
// has already detached.
void DataBrowserModel::Detach() {
  if (server_ && observer_) server_->Detach(observer_);
  observer_ = 0;
}

// Appends a column, or returns false with columnError_ set and the model unchanged. With no server
// the column is taken as it is, with no field looked up and no expression compiled.
bool DataBrowserModel::AddColumn(DataColumn column) {
  columnError_.clear();
  ColumnState c{std::move(column), 0, std::nullopt, 'C', {}};
  if (server_) {
    switch (c.spec.source()) {
      case DataColumn::Source::kField: {
        c.fieldPos = server_->FieldPos(c.spec.name());
        if (c.fieldPos == 0) {
          columnError_ = "no field " + c.spec.name();
          return false;
        }
        // Field positions count from 1, and 0 means not found, hence the step down to index
        // Fields().
        const db::FieldSpec& f = server_->Fields()[static_cast<size_t>(c.fieldPos - 1)];
        // Everything that is not a number, date or logical, memo fields included, is treated as
        // characters.
        c.type = f.type == 'N' || f.type == 'F' ? 'N' : f.type == 'D' ? 'D' : f.type == 'L' ? 'L' : 'C';
        c.picture = c.spec.picture().empty() ? rt::DefaultTemplate(f.type, f.len, f.dec) : c.spec.picture();
        break;
      }
      case DataColumn::Source::kExpression: {
        c.expr = db::Expr::Compile(c.spec.expression(), server_, nullptr, &columnError_);
        if (!c.expr) return false;
        c.type = c.expr->ResultType();
        c.picture = c.spec.picture();
        break;
      }
      case DataColumn::Source::kGetter:
        c.picture = c.spec.picture();
        break;
    }
  }
  const int n = static_cast<int>(columns_.size());
  beginInsertColumns(QModelIndex(), n, n);
  columns_.push_back(std::move(c));
  // Cached rows have one cell per column known when they were read. They must go before the view
  // asks for the new column, since data() indexes the cells without checking their count.
  InvalidateCache();
  endInsertColumns();
  return true;
}

int DataBrowserModel::ColumnIndex(std::string_view name) const {
  const std::string upper = rt::Upper(name);
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i].spec.name() == upper) return static_cast<int>(i);
  }
  return -1;
}

// Returns 0 for a row that is not loaded, which MoveServerTo takes as no record.
uint32_t DataBrowserModel::RecNoAt(int row) const {
  return row >= 0 && row < static_cast<int>(recs_.size()) ? recs_[static_cast<size_t>(row)] : 0;
}

int DataBrowserModel::RowOf(uint32_t recno) const {
  const auto it = std::find(recs_.begin(), recs_.end(), recno);
  return it == recs_.end() ? -1 : static_cast<int>(it - recs_.begin());
}

// Gives -1 both at EOF and when the current record lies outside the loaded rows; RunPending tells
// the two apart by asking Eof.
int DataBrowserModel::CurrentRow() const {
  if (!server_ || server_->Eof()) return -1;
  return RowOf(server_->RecNo());
}

db::Value DataBrowserModel::ValueAt(int row, int column) const {
  const std::vector<Cell>* cells = RowCells(row);
  if (!cells || column < 0 || column >= static_cast<int>(cells->size())) return {};
  return (*cells)[static_cast<size_t>(column)].value;
}

bool DataBrowserModel::MoveServerTo(int row) {
  const uint32_t recno = RecNoAt(row);
  if (!server_ || recno == 0) return false;
  // Already there: no GoTo, so no movement is notified for a row the server itself has just
  // selected.
  if (!server_->Eof() && server_->RecNo() == recno) return true;
  return server_->GoTo(recno);
}

// The position is zeroed because this state describes how rows are chosen and sorted; Walk fills
// in its own record number.
db::DbState DataBrowserModel::CurrentConfig() const {
  db::DbState s = server_->SaveState();
  s.recno = 0;
  return s;
}

// Anchors on the current record so that the user's place is kept; at EOF there is none and the top
// rows are loaded.
void DataBrowserModel::Refresh() {
  const bool onRecord = server_ && !server_->Eof();
  Rebuild(onRecord ? std::optional<uint32_t>(server_->RecNo()) : std::nullopt, false);
}

void DataBrowserModel::RefreshAtTop() { Rebuild(std::nullopt, false); }

void DataBrowserModel::RefreshAtBottom() { Rebuild(std::nullopt, true); }

// The rows around `anchor` (a record of the table, visible or not), the top
// rows when there is none, or the bottom rows.
void DataBrowserModel::Rebuild(std::optional<uint32_t> anchor, bool atBottom) {
  beginResetModel();
  recs_.clear();
  InvalidateCache();
  // These values stand if no record is found, so an empty table offers nothing more to fetch.
  atTop_ = atBottom_ = true;
  if (server_) {
    config_ = CurrentConfig();
    // Index files added to the server since are not the reader's.
    if (reader_ && !browser_model_detail::SameOrders(*reader_, *server_)) reader_.reset();
    Walk w(*this);
    db::DbServer& c = w.cursor();
    std::optional<uint32_t> start;
    if (atBottom) {
      if (w.Bottom()) start = c.RecNo();
    } else if (anchor) {
      // Forward and back settles on the anchor when it is visible, else on
      // the visible record before its place (or the first one).
      w.At(*anchor);
      // With rows 5, 7 and 9 in that order, anchor 7 goes to 9 and back to 7. If the filter hides
      // 7, it goes to 9 and back to 5.
      c.Skip(1);
      c.Skip(-1);
      if (!c.Eof()) start = c.RecNo();
    } else if (w.Top()) {
      start = c.RecNo();
    }
    if (start) {
      recs_.push_back(*start);
      // A direction that is not walked keeps true: the top rows have nothing before them, and the
      // bottom rows nothing after.
      bool end = true;
      if (atBottom || anchor) {
        w.At(*start);
        // Collect returns the nearest record first, so pushing each to the front restores the
        // order: from 50 it gives 49, 48 and the rows become 48, 49, 50.
        for (uint32_t r : w.Collect(kBatch, false, &end)) recs_.push_front(r);
      }
      atTop_ = end;
      end = true;
      if (!atBottom) {
        // The backward walk has moved the cursor away, so it goes back to the start before walking
        // forward.
        w.At(*start);
        for (uint32_t r : w.Collect(kBatch, true, &end)) recs_.push_back(r);
      }
      atBottom_ = end;
    }
  }
  endResetModel();
  ++refreshCount_;
  // Neither a row nor the -1 of no row, so EmitCurrent signals after every rebuild, even if the
  // number is the same as before: the reset made the view drop its selection.
  lastCurrent_ = -2;
  EmitCurrent();
}

bool DataBrowserModel::CanFetchBefore() const { return server_ && !atTop_; }

int DataBrowserModel::FetchBefore() {
  if (!CanFetchBefore() || recs_.empty()) return 0;
  std::vector<uint32_t> more;
  bool end = false;
  {
    // The inner block ends the walk before any signal goes out. Without a reader the walk moves
    // the server, and EmitCurrent and the view must find it back in its place.
    Walk w(*this);
    w.At(recs_.front());
    more = w.Collect(kBatch, false, &end);
  }
  atTop_ = end;
  const int n = static_cast<int>(more.size());
  if (n == 0) return 0;
  beginInsertRows(QModelIndex(), 0, n - 1);
  for (uint32_t r : more) recs_.push_front(r);
  // Cached rows stay valid and only their numbers move: after 10 rows go in front, a cache that
  // began at row 0 begins at row 10.
  cacheFirst_ += n;
  endInsertRows();
  // The current record has not moved but its row number has, so the view must be told.
  EmitCurrent();
  return n;
}

bool DataBrowserModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && server_ && !atBottom_;
}

void DataBrowserModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent) || recs_.empty()) return;
  std::vector<uint32_t> more;
  bool end = false;
  {
    Walk w(*this);
    w.At(recs_.back());
    more = w.Collect(kBatch, true, &end);
  }
  atBottom_ = end;
  const int n = static_cast<int>(more.size());
  if (n == 0) return;
  const int first = static_cast<int>(recs_.size());
  beginInsertRows(QModelIndex(), first, first + n - 1);
  recs_.insert(recs_.end(), more.begin(), more.end());
  endInsertRows();
  // The current record may be among the rows just added, which turns its row from -1 into a real
  // one.
  EmitCurrent();
}

void DataBrowserModel::EmitCurrent() {
  const int row = CurrentRow();
  if (row == lastCurrent_) return;
  lastCurrent_ = row;
  emit currentRowChanged(row);
}

// Changes that can be placed in the loaded rows are applied at once; those that need a walk, or
// may come in bursts, mostly go through Schedule.
void DataBrowserModel::OnNotification(const db::Notification& n) {
  switch (n.kind) {
    case db::NotifyKind::kClose:
      Detach();
      beginResetModel();
      recs_.clear();
      InvalidateCache();
      atTop_ = atBottom_ = true;
      reader_.reset();
      // Cleared before endResetModel, because the view queries the model as soon as the reset ends
      // and must not reach the closed server.
      server_ = nullptr;
      endResetModel();
      break;
    case db::NotifyKind::kFieldChanged: {
      const int row = CurrentRow();
      if (row < 0) break;
      if (row >= cacheFirst_ && row < cacheFirst_ + static_cast<int>(cache_.size())) {
        // Read from the server and not from the reader, since the new value may still be only in
        // the server's buffer. A row outside the cache is read when it is next shown.
        cache_[static_cast<size_t>(row - cacheFirst_)] = ReadRow(*server_);
      }
      emit dataChanged(index(row, 0), index(row, columnCount() - 1));
      break;
    }
    case db::NotifyKind::kDelete: {
      // This relies on the server still standing on the deleted record when it notifies.
      const int row = CurrentRow();
      if (row >= 0) {
        beginRemoveRows(QModelIndex(), row, row);
        recs_.erase(recs_.begin() + row);
        const int inCache = row - cacheFirst_;
        if (inCache >= 0 && inCache < static_cast<int>(cache_.size())) {
          cache_.erase(cache_.begin() + inCache);
        } else if (inCache < 0) {
          // A row removed ahead of the cache pulls it up by one: with cacheFirst_ at 8, deleting
          // row 5 makes it 7. A row removed after the cache leaves it alone.
          --cacheFirst_;
        }
        endRemoveRows();
      }
      Schedule(kFollow);
      break;
    }
    case db::NotifyKind::kAppend:
    case db::NotifyKind::kRecall:
      // Where the record falls under the order and filter is not known here, so the rows are read
      // again.
      Schedule(kRebuild);
      break;
    case db::NotifyKind::kFileChanged:
      // The refresh below does the work of a queued rebuild, which would only repeat it; a queued
      // follow is kept.
      pending_ &= ~static_cast<unsigned>(kRebuild);
      Refresh();
      break;
    case db::NotifyKind::kRecordMoved:
    case db::NotifyKind::kGoTop:
    case db::NotifyKind::kGoBottom:
      Schedule(kFollow);
      break;
    case db::NotifyKind::kRelationChanged:
      break;
  }
}

void DataBrowserModel::Schedule(unsigned what) {
  // Flags add up until the timer fires, so a loop of many movements in code costs one RunPending.
  pending_ |= what;
  if (!timer_.isActive()) timer_.start();
}

void DataBrowserModel::RunPending() {
  const unsigned what = pending_;
  // Cleared before the work, so that anything scheduled while it runs is kept for the next round.
  pending_ = kNone;
  if (!server_ || what == kNone) return;
  // A change of order, scope or filter is noticed here by comparing states, whichever notification
  // led to this call.
  if ((what & kRebuild) || !browser_model_detail::SameConfig(config_, CurrentConfig())) {
    Refresh();
    return;
  }
  if (!server_->Eof() && CurrentRow() < 0) {
    // Moved to a record outside the rows: show the rows around it.
    Refresh();
    return;
  }
  EmitCurrent();
}

void DataBrowserModel::RereadTexts() {
  // The current record as the disk holds it now: its row is read from the
  // table's own buffer, which another window or workstation may have
  // overtaken. A record this object holds locked may carry a change of its
  // own not yet stored: it stays as it is.
  if (server_ != nullptr && server_->IsOpen() && !server_->Eof() && !server_->IsLocked(server_->RecNo())) {
    // Going to the record it is already on is meant only to read it again; as a notified movement
    // it would queue a needless follow.
    server_->SuspendNotification();
    server_->GoTo(server_->RecNo());
    server_->ResetNotification();
  }
  // Must come before dataChanged, or the view would repaint from the old texts. Only the blocks it
  // then shows are read again.
  InvalidateCache();
  if (!recs_.empty() && !columns_.empty()) {
    emit dataChanged(index(0, 0), index(static_cast<int>(recs_.size()) - 1, static_cast<int>(columns_.size()) - 1));
  }
}

void DataBrowserModel::InvalidateCache() const {
  // An empty cache holds no row, so the next RowCells call loads a block whatever cacheFirst_ is.
  cache_.clear();
  cacheFirst_ = 0;
}

// Returns nullptr for a row that is not loaded. The pointer goes into cache_ and is good only
// until the next block load or invalidation, so callers must not keep it.
const std::vector<DataBrowserModel::Cell>* DataBrowserModel::RowCells(int row) const {
  if (row < 0 || row >= static_cast<int>(recs_.size())) return nullptr;
  if (row < cacheFirst_ || row >= cacheFirst_ + static_cast<int>(cache_.size())) LoadBlock(row);
  return &cache_[static_cast<size_t>(row - cacheFirst_)];
}

void DataBrowserModel::LoadBlock(int row) const {
  const int size = static_cast<int>(recs_.size());
  // Row 100 loads rows 68 to 195, and row 10 loads 0 to 127, cut at the last loaded row. The asked
  // row is always inside, as RowCells requires.
  const int first = std::max(0, row - browser_model_detail::kBlockBefore);
  const int last = std::min(size, first + browser_model_detail::kBlockSize);
  cache_.clear();
  cacheFirst_ = first;
  Walk w(*this);
  for (int r = first; r < last; ++r) {
    const uint32_t recno = recs_[static_cast<size_t>(r)];
    // The current record comes from the server, so that a change not yet committed is shown.
    // Without a reader the cursor is the server itself and the walk has been moving it.
    if (reader_ && !server_->Eof() && server_->RecNo() == recno) {
      cache_.push_back(ReadRow(*server_));
    } else if (w.cursor().GoTo(recno)) {
      cache_.push_back(ReadRow(w.cursor()));
    } else {
      // A record that cannot be reached still takes a row of blank cells; skipping it would shift
      // every later row of the block by one.
      cache_.emplace_back(columns_.size());
    }
  }
}

// Gives one cell per column in column order, as data() expects, from whichever cursor stands on
// the record.
std::vector<DataBrowserModel::Cell> DataBrowserModel::ReadRow(const db::DbServer& record) const {
  std::vector<Cell> cells;
  cells.reserve(columns_.size());
  for (const ColumnState& c : columns_) {
    Cell cell;
    switch (c.spec.source()) {
      case DataColumn::Source::kField:
        cell.value = record.FieldGet(c.fieldPos);
        break;
      case DataColumn::Source::kExpression:
        cell.value = c.expr->Eval(record);
        break;
      case DataColumn::Source::kGetter:
        if (c.spec.getter()) cell.value = c.spec.getter()(record);
        break;
    }
    // Text without a picture is shown as it is; other values go through Transform even when their
    // picture is empty.
    if (const std::string* s = std::get_if<std::string>(&cell.value); s && c.picture.empty()) {
      cell.text = ToQString(*s);
    } else {
      // Numbers show the Italian decimal comma, whatever their picture.
      cell.text = ToQString(rt::Transform(cell.value, c.picture, rt::Separators{',', '.'}));
    }
    // The hook gets the raw value and the record, not the formatted text.
    if (c.spec.colorHook()) cell.colors = c.spec.colorHook()(cell.value, record);
    cells.push_back(std::move(cell));
  }
  return cells;
}

int DataBrowserModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(recs_.size());
}

int DataBrowserModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DataBrowserModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const size_t col = static_cast<size_t>(index.column());
  if (col >= columns_.size()) return {};
  // Answered before RowCells is called, so that asking for the alignment never reads the table.
  if (role == Qt::TextAlignmentRole) {
    const ColumnState& c = columns_[col];
    if (c.spec.alignment()) return QVariant::fromValue(*c.spec.alignment());
    // A getter declares no type, so its column is aligned left even when it returns numbers,
    // unless the column sets its own alignment.
    const char type = c.spec.source() == DataColumn::Source::kGetter ? 'C' : c.type;
    return QVariant::fromValue(Qt::AlignVCenter | (type == 'N' ? Qt::AlignRight : Qt::AlignLeft));
  }
  if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ForegroundRole &&
      role != Qt::BackgroundRole) {
    return {};
  }
  const std::vector<Cell>* cells = RowCells(index.row());
  if (!cells) return {};
  const Cell& cell = (*cells)[col];
  switch (role) {
    case Qt::DisplayRole: {
      // A character field is padded with blanks to its width: shown whole,
      // a short text in a column narrower than the field would be cut
      // ("MAGAZZINO ...") for the sake of blanks nobody sees.
      qsizetype end = cell.text.size();
      while (end > 0 && cell.text.at(end - 1) == QLatin1Char(' ')) --end;
      return end == cell.text.size() ? cell.text : cell.text.left(end);
    }
    case Qt::EditRole:
      // Unlike the displayed text, this keeps the trailing blanks.
      return cell.text;
    case Qt::ForegroundRole:
      // An empty QVariant leaves the choice of colour to the view.
      return cell.colors.text ? QVariant(QBrush(*cell.colors.text)) : QVariant();
    case Qt::BackgroundRole:
      return cell.colors.background ? QVariant(QBrush(*cell.colors.background)) : QVariant();
    default:
      return {};
  }
}

QVariant DataBrowserModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
      section < static_cast<int>(columns_.size())) {
    return ToQString(columns_[static_cast<size_t>(section)].spec.caption());
  }
  return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DataBrowserModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  const size_t col = static_cast<size_t>(index.column());
  // Editing needs both an editable column and a server open for writing; setData checks the same
  // flags again.
  if (col < columns_.size() && columns_[col].spec.editable() && server_ && !server_->ReadOnly()) {
    f |= Qt::ItemIsEditable;
  }
  return f;
}

bool DataBrowserModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
  const ColumnState& c = columns_[static_cast<size_t>(index.column())];
  // FieldPut acts on the server's current record, so the server must reach the edited row first.
  // If it cannot, the edit is refused rather than put into another record.
  if (!MoveServerTo(index.row())) return false;
  const db::FieldSpec& f = server_->Fields()[static_cast<size_t>(c.fieldPos - 1)];
  const std::string type(1, f.type == 'M' ? 'C' : c.type);
  // An editor that hands over a number is stored as it stands.
  if (type == "N" && value.typeId() == QMetaType::Double) return server_->FieldPut(c.fieldPos, value.toDouble());
  std::string text = value.toString().toStdString();
  if (type == "N") text = rt::TypedNumberText(text);
  // The comma is the decimal sign that ReadRow shows, so a text taken from the cell reads back
  // with the same meaning.
  const db::Value v = rt::TextToValue(text, c.picture, type, ',');
  // The change notification redraws the row.
  return server_->FieldPut(c.fieldPos, v);
}

}  // namespace gui
