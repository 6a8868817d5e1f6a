// The item delegate of the grids whose cells are typed in: a double-click
// on a cell leaves its editor's whole text selected, so that what is typed
// next is the value, however the clicks reached the editor. A grid that
// opens its editor on the first press of a double-click hands the second
// click to that editor, where a line edit would select the word under the
// pointer (the decimals of an amount) and typing would replace only those.
#ifndef ZUBO_UI_CELL_DELEGATE_H_
#define ZUBO_UI_CELL_DELEGATE_H_

#include <QStyledItemDelegate>

namespace ui {

class CellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace ui

#endif  // ZUBO_UI_CELL_DELEGATE_H_
