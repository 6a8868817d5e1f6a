#include "tables/tab_keys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QTabBar>
#include <QWidget>

namespace tables {

void AddTabKeys(QWidget* window, QTabBar* tabs) {
  const auto step = [tabs](int by) {
    const int n = tabs->count();
    if (n > 0) tabs->setCurrentIndex((tabs->currentIndex() + by + n) % n);
  };
  const auto bind = [window](const QKeySequence& keys, auto action) {
    QObject::connect(new QShortcut(keys, window, nullptr, nullptr, Qt::WidgetWithChildrenShortcut),
                     &QShortcut::activated, window, action);
  };
  for (const QKeySequence& keys : {QKeySequence(QKeySequence::NextChild), QKeySequence(Qt::CTRL | Qt::Key_PageDown)})
    bind(keys, [step] { step(1); });
  // Some keyboard maps give Shift+Tab as Tab with Shift rather than as Backtab.
  for (const QKeySequence& keys : {QKeySequence(QKeySequence::PreviousChild), QKeySequence(Qt::CTRL | Qt::Key_PageUp),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)})
    bind(keys, [step] { step(-1); });
}

}  // namespace tables
