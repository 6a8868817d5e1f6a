#include "ui/tab_keys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace ui {
namespace {

bool Usable(const QTabBar* bar, const QWidget* window) {
  return bar->isVisibleTo(window) && bar->isEnabled() && bar->count() > 1;
}

// The page a tab bar shows, when it is the bar of a tab widget.
QWidget* PageOf(const QTabBar* bar) {
  const auto* tabs = qobject_cast<const QTabWidget*>(bar->parentWidget());
  return tabs != nullptr && tabs->tabBar() == bar ? tabs->currentWidget() : nullptr;
}

// The first usable tab bar under `root` that lies in no page of another
// usable bar under it: the window's own tabs, or those of a page.
QTabBar* OuterBar(QWidget* root, const QWidget* window) {
  const QList<QTabBar*> bars = root->findChildren<QTabBar*>();
  for (QTabBar* bar : bars) {
    if (!Usable(bar, window)) continue;
    const bool inner = std::any_of(bars.begin(), bars.end(), [&](const QTabBar* other) {
      if (other == bar || !Usable(other, window)) return false;
      const QWidget* page = PageOf(other);
      return page != nullptr && page->isAncestorOf(bar);
    });
    if (!inner) return bar;
  }
  return nullptr;
}

// The bars the keys walk: the window's tabs, then the tabs of the page they
// show, and so on inwards.
std::vector<QTabBar*> Chain(QWidget* window) {
  std::vector<QTabBar*> chain;
  for (QTabBar* bar = OuterBar(window, window); bar != nullptr;) {
    chain.push_back(bar);
    QWidget* page = PageOf(bar);
    bar = page == nullptr ? nullptr : OuterBar(page, window);
  }
  return chain;
}

bool Open(const QTabBar* bar, int i) { return bar->isTabEnabled(i) && bar->isTabVisible(i); }

// The next open tab of `bar` from `from` by `step`, without wrapping; -1
// when there is none.
int NextTab(const QTabBar* bar, int from, int step) {
  for (int i = from + step; i >= 0 && i < bar->count(); i += step) {
    if (Open(bar, i)) return i;
  }
  return -1;
}

// The page just shown opens on its first tab going forwards, on its last
// going backwards, and so on inwards: every tab comes in turn.
void Enter(QTabBar* bar, const QWidget* window, int step) {
  QWidget* page = PageOf(bar);
  QTabBar* inner = page == nullptr ? nullptr : OuterBar(page, window);
  if (inner == nullptr) return;
  const int first = NextTab(inner, step > 0 ? -1 : inner->count(), step);
  if (first >= 0) inner->setCurrentIndex(first);
  Enter(inner, window, step);
}

// Turns the innermost tabs one page; at their end, the tabs that hold them,
// and so on outwards; past the last of the window's tabs, back to its first.
void Step(QWidget* window, int step) {
  const std::vector<QTabBar*> chain = Chain(window);
  if (chain.empty()) return;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const int next = NextTab(*it, (*it)->currentIndex(), step);
    if (next < 0) continue;
    (*it)->setCurrentIndex(next);
    Enter(*it, window, step);
    return;
  }
  QTabBar* outer = chain.front();
  const int first = NextTab(outer, step > 0 ? -1 : outer->count(), step);
  if (first < 0 || first == outer->currentIndex()) return;
  outer->setCurrentIndex(first);
  Enter(outer, window, step);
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
