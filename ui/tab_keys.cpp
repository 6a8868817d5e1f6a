#include "ui/tab_keys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

namespace ui {
namespace {

// The tab bar the keys move: the first visible one of the window.
QTabBar* FirstTabBar(QWidget* window) {
  for (QTabBar* bar : window->findChildren<QTabBar*>()) {
    if (bar->isVisibleTo(window) && bar->isEnabled() && bar->count() > 1) return bar;
  }
  return nullptr;
}

void Step(QWidget* window, int step) {
  QTabBar* bar = FirstTabBar(window);
  if (bar == nullptr) return;
  const int count = bar->count();
  for (int i = 1; i < count; ++i) {
    const int next = ((bar->currentIndex() + step * i) % count + count) % count;
    if (bar->isTabEnabled(next) && bar->isTabVisible(next)) {
      bar->setCurrentIndex(next);
      return;
    }
  }
}

}  // namespace

void InstallTabKeys(QWidget* window) {
  const std::pair<QKeySequence, int> keys[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
      {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
      {QKeySequence(Qt::CTRL | Qt::Key_Backtab), -1},
      // Some keyboard maps give Shift+Tab as Tab with Shift rather than as Backtab.
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
      {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
  };
  // A window that turns its tabs by keys of its own keeps them: a second
  // shortcut on the same key would make both ambiguous.
  for (const QShortcut* own : window->findChildren<QShortcut*>()) {
    for (const auto& [sequence, step] : keys) {
      if (own->key() == sequence || own->key() == QKeySequence(QKeySequence::NextChild) ||
          own->key() == QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)) {
        return;
      }
    }
  }
  for (const auto& [sequence, step] : keys) {
    auto* shortcut = new QShortcut(sequence, window);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, [window, step = step] { Step(window, step); });
    // A desktop's keyboard map reports Ctrl+Shift+Tab as both Backtab and
    // Tab with Shift: two of these keys match one press, which Qt calls
    // ambiguous and hands to one of them at a time. Both turn the same way.
    QObject::connect(shortcut, &QShortcut::activatedAmbiguously, window, [window, step = step] { Step(window, step); });
  }
}

}  // namespace ui
