#include "platform/gui/data_browser.h"

#include <algorithm>

#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace gui {

namespace browser_view_detail {

// Asks the column for its in-place editor; the standard one otherwise.
class ColumnDelegate : public QStyledItemDelegate {
 public:
  explicit ColumnDelegate(DataBrowser* browser) : QStyledItemDelegate(browser), browser_(browser) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    const DataBrowserModel* model = browser_->Model();
    if (model && index.column() < model->columnCount()) {
      if (const auto& factory = model->Column(index.column()).editorFactory()) {
        if (QWidget* editor = factory(parent)) return editor;
      }
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
  }

 private:
  DataBrowser* browser_;
};

}  // namespace browser_view_detail

DataBrowser::DataBrowser(QWidget* parent) : QTableView(parent) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setItemDelegate(new browser_view_detail::ColumnDelegate(this));
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setHighlightSections(false);
  setWordWrap(false);
  // One stop of the tab chain: arrows move inside, Tab leaves.
  setTabKeyNavigation(false);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &DataBrowser::OnScroll);
}

DataBrowser::~DataBrowser() {
  // The view must let go of the model before the model goes.
  setModel(nullptr);
}

void DataBrowser::SetServer(db::DbServer* server) {
  setModel(nullptr);
  model_.reset();
  if (!server) return;
  model_ = std::make_unique<DataBrowserModel>(server);
  setModel(model_.get());
  connect(model_.get(), &DataBrowserModel::currentRowChanged, this, &DataBrowser::FollowServer);
  FollowServer(model_->CurrentRow());
}

db::DbServer* DataBrowser::Server() const { return model_ ? model_->Server() : nullptr; }

void DataBrowser::Refresh() {
  if (model_) model_->Refresh();
}

void DataBrowser::focusInEvent(QFocusEvent* event) {
  QTableView::focusInEvent(event);
  if (model_) model_->RereadTexts();
}

bool DataBrowser::AddColumn(DataColumn column) {
  if (!model_) return false;
  const int width = column.width();
  if (!model_->AddColumn(std::move(column))) return false;
  const int n = model_->columnCount() - 1;
  if (width > 0) SetColumnWidthChars(n, width);
  if (n == 0) FollowServer(model_->CurrentRow());
  return true;
}

const DataColumn* DataBrowser::CurrentColumn() const {
  const QModelIndex i = currentIndex();
  if (!model_ || !i.isValid() || i.column() >= model_->columnCount()) return nullptr;
  return &model_->Column(i.column());
}

void DataBrowser::SetColumnWidthChars(int column, int characters) {
  if (characters <= 0) return;
  const QFontMetrics fm = fontMetrics();
  int width = characters * fm.horizontalAdvance(QLatin1Char('0')) + 2 * fm.averageCharWidth();
  // A header is never cut below its caption ("INDIRIZZ" for "INDIRIZZO").
  if (model_ && column >= 0 && column < model_->columnCount()) {
    const QString caption = model_->headerData(column, Qt::Horizontal).toString();
    const QFontMetrics header = horizontalHeader()->fontMetrics();
    const int margin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader());
    width = std::max(width, header.horizontalAdvance(caption) + margin + 2 * header.averageCharWidth());
  }
  setColumnWidth(column, width);
  updateGeometry();
}

QSize DataBrowser::sizeHint() const {
  QSize hint = QTableView::sizeHint();
  int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
  if (verticalHeader()->isVisible()) width += verticalHeader()->width();
  for (int c = 0; c < horizontalHeader()->count(); ++c) {
    if (!isColumnHidden(c)) width += columnWidth(c);
  }
  if (const QScreen* s = screen()) width = std::min(width, s->availableGeometry().width() * 9 / 10);
  hint.setWidth(std::max(hint.width(), width));
  return hint;
}

void DataBrowser::FollowServer(int row) {
  if (!model_) return;
  following_ = true;
  if (row < 0) {
    selectionModel()->clearSelection();
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  } else if (model_->columnCount() > 0) {
    const int col = std::max(0, currentIndex().column());
    const QModelIndex i = model_->index(row, col);
    // Rows loaded before the current one shift it without a movement of the
    // server: then the view stays where the user scrolled it.
    if (i != currentIndex()) {
      selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      scrollTo(i);
    }
  }
  following_ = false;
}

void DataBrowser::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (!following_ && model_ && current.isValid() && current.row() != previous.row() &&
      !model_->MoveServerTo(current.row())) {
    // The server could not move (a pending change it could not write): the
    // selection goes back to where the server is.
    QMetaObject::invokeMethod(this, [this] { FollowServer(model_ ? model_->CurrentRow() : -1); },
                              Qt::QueuedConnection);
  }
}

// At the top of the loaded rows, the rows before them are loaded and the view
// keeps showing the same records. Checked from the event loop, because a
// rebuild passes through the top before the view scrolls to the current row.
void DataBrowser::OnScroll(int value) {
  if (!model_ || value != verticalScrollBar()->minimum() || !model_->CanFetchBefore()) return;
  QMetaObject::invokeMethod(this, &DataBrowser::FetchBeforeIfAtTop, Qt::QueuedConnection);
}

void DataBrowser::FetchBeforeIfAtTop() {
  QScrollBar* bar = verticalScrollBar();
  if (!model_ || bar->value() != bar->minimum() || !model_->CanFetchBefore()) return;
  const int added = model_->FetchBefore();
  if (added == 0) return;
  executeDelayedItemsLayout();  // the scroll range must hold the new rows
  bar->setValue(bar->value() + added);
}

QModelIndex DataBrowser::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  if (!model_) return QTableView::moveCursor(action, modifiers);
  const QModelIndex current = currentIndex();
  const int col = std::max(0, current.column());
  const int row = current.row();
  const bool ctrl = modifiers & Qt::ControlModifier;
  if (action == MoveHome && ctrl) {
    model_->RefreshAtTop();
    return model_->index(0, col);
  }
  if (action == MoveEnd && ctrl) {
    model_->RefreshAtBottom();
    return model_->index(model_->rowCount() - 1, col);
  }
  const int page = std::max(1, viewport()->height() / std::max(1, rowHeight(0)));
  if ((action == MoveUp && row <= 0) || (action == MovePageUp && row < page)) {
    model_->FetchBefore();
  } else if ((action == MoveDown || action == MovePageDown) &&
             currentIndex().row() + page >= model_->rowCount() && model_->canFetchMore(QModelIndex())) {
    model_->fetchMore(QModelIndex());
  }
  return QTableView::moveCursor(action, modifiers);
}

void DataBrowser::mouseDoubleClickEvent(QMouseEvent* event) {
  QTableView::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid()) CellDoubleClick();
}

void DataBrowser::CellDoubleClick() {
  const QModelIndex i = currentIndex();
  emit cellDoubleClicked(i.row(), i.column());
}

}  // namespace gui
