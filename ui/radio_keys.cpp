#include "ui/radio_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QRadioButton>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace ui {
namespace {

constexpr const char* kWatched = "zuboRadioKeys";

QButtonGroup* ExclusiveGroup(const QAbstractButton* b) {
  QButtonGroup* group = b->group();
  return group != nullptr && group->exclusive() ? group : nullptr;
}

// The button when `o` belongs to a radio group, else null.
QAbstractButton* GroupMember(QObject* o) {
  auto* button = qobject_cast<QAbstractButton*>(o);
  if (button == nullptr) return nullptr;
  return qobject_cast<QRadioButton*>(button) != nullptr || ExclusiveGroup(button) != nullptr ? button : nullptr;
}

// Whether `a` comes before `b` reading the window row by row: buttons whose
// middles lie within half a button's height stand on one row.
bool ReadsBefore(const QAbstractButton* a, const QAbstractButton* b) {
  const QPoint pa = a->mapTo(a->window(), a->rect().center());
  const QPoint pb = b->mapTo(b->window(), b->rect().center());
  if (std::abs(pa.y() - pb.y()) * 2 > std::min(a->height(), b->height())) return pa.y() < pb.y();
  return pa.x() < pb.x();
}

// The buttons of the group `b` belongs to, in reading order.
QList<QAbstractButton*> GroupOf(QAbstractButton* b) {
  QList<QAbstractButton*> buttons;
  if (QButtonGroup* group = ExclusiveGroup(b)) {
    buttons = group->buttons();
  } else if (QWidget* parent = b->parentWidget()) {
    for (QRadioButton* r : parent->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) {
      if (ExclusiveGroup(r) == nullptr) buttons << r;
    }
  } else {
    buttons << b;
  }
  std::stable_sort(buttons.begin(), buttons.end(), ReadsBefore);
  return buttons;
}

// Only the chosen button is a Tab stop (a click still focuses any); with
// none chosen, or the chosen one disabled, each is.
void SetTabStops(QAbstractButton* member) {
  const QList<QAbstractButton*> buttons = GroupOf(member);
  const auto chosen = std::find_if(buttons.begin(), buttons.end(), [](QAbstractButton* b) { return b->isChecked(); });
  const bool one = chosen != buttons.end() && (*chosen)->isEnabled();
  for (QAbstractButton* b : buttons) b->setFocusPolicy(!one || b == *chosen ? Qt::StrongFocus : Qt::ClickFocus);
}

// Keeps the Tab stops of `b`'s group in step with its choice (once).
void Watch(QAbstractButton* b, QObject* context) {
  if (b->property(kWatched).toBool()) return;
  b->setProperty(kWatched, true);
  QObject::connect(b, &QAbstractButton::toggled, context, [b] { SetTabStops(b); });
}

// Moves from `from` to the next enabled button of its group (`step` 1) or
// the one before (-1) and chooses it; at the group's end the keys stay.
void Step(QAbstractButton* from, int step) {
  const QList<QAbstractButton*> buttons = GroupOf(from);
  const int at = static_cast<int>(buttons.indexOf(from));
  for (int i = at + step; at >= 0 && i >= 0 && i < buttons.size(); i += step) {
    QAbstractButton* next = buttons[i];
    if (!next->isVisible() || !next->isEnabled()) continue;
    next->setFocus(Qt::OtherFocusReason);
    if (!next->isChecked()) next->click();
    return;
  }
}

class RadioKeys final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::Show && type != QEvent::EnabledChange) return false;
    QAbstractButton* button = GroupMember(watched);
    if (button == nullptr) return false;
    if (type != QEvent::KeyPress) {
      Watch(button, this);
      SetTabStops(button);
      return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    int step = 0;
    if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Right) step = 1;
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Left) step = -1;
    if (step == 0) return false;
    // Alt+Down opens a list where the focus is one; on a radio button it
    // chooses nothing (the button would take it for a plain arrow).
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return true;
    Step(button, step);
    return true;
  }
};

QPointer<RadioKeys>& Installed() {
  static QPointer<RadioKeys> installed;
  return installed;
}

}  // namespace

void InstallRadioKeys() {
  if (!Installed().isNull() || qApp == nullptr) return;
  Installed() = new RadioKeys(qApp);
  qApp->installEventFilter(Installed().data());
}

void WatchRadioGroups(QWidget* root) {
  InstallRadioKeys();
  if (root == nullptr || Installed().isNull()) return;
  for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
    if (GroupMember(b) == nullptr) continue;
    Watch(b, Installed().data());
    SetTabStops(b);
  }
}

}  // namespace ui
