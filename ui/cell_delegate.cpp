#include "ui/cell_delegate.h"

#include <QEvent>
#include <QLineEdit>

namespace ui {

bool CellDelegate::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    if (auto* line = qobject_cast<QLineEdit*>(watched)) {
      line->selectAll();
      return true;
    }
  }
  return QStyledItemDelegate::eventFilter(watched, event);
}

}  // namespace ui
