#include "platform/gui/function_keys.h"

#include <QShortcut>
#include <QWidget>

namespace gui {

FunctionKeys::FunctionKeys(QWidget* window) : QObject(window), window_(window) {}

QKeySequence FunctionKeys::Sequence(int n) {
  if (n > 12) return QKeySequence(QKeyCombination(Qt::ShiftModifier, static_cast<Qt::Key>(Qt::Key_F1 + (n - 13))));
  return QKeySequence(static_cast<Qt::Key>(Qt::Key_F1 + (n - 1)));
}

void FunctionKeys::Set(bool take, const std::vector<int>& keys) {
  for (int n : keys) {
    if (n < kFirst || n > kLast) continue;
    QShortcut*& s = shortcuts_[static_cast<size_t>(n - 1)];
    if (take && !s) {
      s = new QShortcut(Sequence(n), window_);
      s->setContext(Qt::WidgetWithChildrenShortcut);
      s->setAutoRepeat(false);
      connect(s, &QShortcut::activated, this, [this, n] { emit pressed(n); });
    } else if (!take && s) {
      delete s;
      s = nullptr;
    }
  }
}

void FunctionKeys::ReleaseAll() { Set(false, Held()); }

bool FunctionKeys::Holds(int n) const {
  return n >= kFirst && n <= kLast && shortcuts_[static_cast<size_t>(n - 1)] != nullptr;
}

std::vector<int> FunctionKeys::Held() const {
  std::vector<int> held;
  for (int n = kFirst; n <= kLast; ++n) {
    if (Holds(n)) held.push_back(n);
  }
  return held;
}

FunctionKeys* FunctionKeys::Of(QWidget* window) {
  if (!window) return nullptr;
  if (auto* keys = window->findChild<FunctionKeys*>(QString(), Qt::FindDirectChildrenOnly)) return keys;
  return new FunctionKeys(window);
}

}  // namespace gui
