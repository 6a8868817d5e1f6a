#include "ui/radio_keys.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace ui {
namespace {

// Watches the buttons of one group; lives as the group's child.
class RadioGroupKeys final : public QObject {
 public:
  explicit RadioGroupKeys(QButtonGroup* group) : QObject(group), group_(group) {
    setObjectName("RadioGroupKeys");
    for (QAbstractButton* b : group_->buttons()) b->installEventFilter(this);
    connect(group_, &QButtonGroup::buttonToggled, this, [this] { SetTabStops(); });
    SetTabStops();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    int step = 0;
    if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Right) step = 1;
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Left) step = -1;
    if (step == 0) return false;
    const QList<QAbstractButton*> buttons = group_->buttons();
    const int at = buttons.indexOf(static_cast<QAbstractButton*>(watched));
    if (at < 0) return false;
    for (int i = at + step; i >= 0 && i < buttons.size(); i += step) {
      QAbstractButton* next = buttons[i];
      if (!next->isVisible() || !next->isEnabled()) continue;
      next->setFocus(Qt::OtherFocusReason);
      if (!next->isChecked()) next->click();
      break;
    }
    // At the group's end the keys stay on its last button.
    return true;
  }

 private:
  // Only the chosen button is a Tab stop (a click still focuses any); with
  // none chosen, each is.
  void SetTabStops() {
    const QAbstractButton* chosen = group_->checkedButton();
    for (QAbstractButton* b : group_->buttons()) {
      b->setFocusPolicy(chosen == nullptr || b == chosen ? Qt::StrongFocus : Qt::ClickFocus);
    }
  }

  QButtonGroup* group_;
};

}  // namespace

void WatchRadioGroups(QWidget* root) {
  for (QButtonGroup* group : root->findChildren<QButtonGroup*>()) {
    if (!group->exclusive() || group->findChild<RadioGroupKeys*>(QString(), Qt::FindDirectChildrenOnly) != nullptr)
      continue;
    new RadioGroupKeys(group);
  }
}

}  // namespace ui
