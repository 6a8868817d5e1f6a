#include "ui/row_entry.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QPointer>
#include <QTableView>
#include <QTimer>

#include "ui/cell_delegate.h"

namespace ui {
namespace {

// The next (or previous) cell of `row` after `column` that takes typing, in
// the columns shown; invalid when there is none.
QModelIndex NextTypedCell(const QTableView& view, int row, int column, bool forward) {
  const QAbstractItemModel* model = view.model();
  if (model == nullptr || row < 0 || row >= model->rowCount()) return {};
  const int step = forward ? 1 : -1;
  for (int c = column + step; c >= 0 && c < model->columnCount(); c += step) {
    if (view.isColumnHidden(c)) continue;
    const QModelIndex cell = model->index(row, c);
    if (cell.flags() & Qt::ItemIsEditable) return cell;
  }
  return {};
}

class RowEntry : public CellDelegate {
 public:
  RowEntry(QTableView* view, QWidget* next) : CellDelegate(view), view_(view), next_(next) {
    view->installEventFilter(this);
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    const QByteArray property = editor->metaObject()->userProperty().name();
    accepted_ = model->setData(index, editor->property(property.constData()), Qt::EditRole);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The view itself is watched for its Return and its focus; the rest
    // are the editors the view opened with this delegate.
    if (watched == view_) {
      if (event->type() == QEvent::FocusIn && !view_->currentIndex().isValid()) EnterLastRow();
      if (event->type() != QEvent::KeyPress) return false;
      const auto* key = static_cast<QKeyEvent*>(event);
      const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
      if (!enter || key->modifiers() != Qt::NoModifier) return false;
      OpenFrom(view_->currentIndex());
      return true;
    }
    if (event->type() != QEvent::KeyPress) return CellDelegate::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    auto* editor = qobject_cast<QWidget*>(watched);
    if (editor == nullptr || (!enter && !tab) || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      return CellDelegate::eventFilter(watched, event);
    }
    const QModelIndex cell = view_->currentIndex();
    const int row = cell.row();
    const int column = cell.column();
    const bool forward = key->key() != Qt::Key_Backtab && !(key->modifiers() & Qt::ShiftModifier);
    accepted_ = true;
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    // A refused value was put back by the model, which keeps the cell.
    if (!accepted_) return true;
    // The commit may have reloaded the model: the move waits for it.
    QTimer::singleShot(0, view_, [this, row, column, forward] { Move(row, column, forward); });
    return true;
  }

 private:
  void Move(int row, int column, bool forward) {
    const QModelIndex next = NextTypedCell(*view_, row, column, forward);
    if (next.isValid()) {
      view_->setCurrentIndex(next);
      view_->edit(next);
    } else if (forward && next_ != nullptr && next_->isEnabled() && next_->isVisible()) {
      next_->setFocus(Qt::TabFocusReason);
    }
  }

  void OpenFrom(const QModelIndex& cell) {
    if (!cell.isValid()) return;
    if (cell.flags() & Qt::ItemIsEditable) {
      view_->edit(cell);
    } else {
      Move(cell.row(), cell.column(), true);
    }
  }

  void EnterLastRow() {
    const QAbstractItemModel* model = view_->model();
    if (model == nullptr || model->rowCount() == 0) return;
    const QModelIndex first = NextTypedCell(*view_, model->rowCount() - 1, -1, true);
    if (first.isValid()) view_->setCurrentIndex(first);
  }

  QTableView* view_;
  QPointer<QWidget> next_;
  mutable bool accepted_ = true;
};

}  // namespace

void InstallRowEntry(QTableView* view, QWidget* next) { view->setItemDelegate(new RowEntry(view, next)); }

}  // namespace ui
