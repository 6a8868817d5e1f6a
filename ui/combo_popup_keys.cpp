#include "ui/combo_popup_keys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>

namespace ui {

namespace {

// The combo box whose popup holds `w`, or null: the popup is a window of
// its own whose parent is the combo box.
QComboBox* PopupCombo(QObject* w) {
  auto* widget = qobject_cast<QWidget*>(w);
  QWidget* window = widget == nullptr ? nullptr : widget->window();
  auto* combo = window == nullptr || window == widget->parentWidget() ? nullptr
                                                                     : qobject_cast<QComboBox*>(window->parentWidget());
  // The combo's own list only: an editable box's completer list is no
  // choice of the box.
  return combo != nullptr && combo->view() != nullptr && combo->view()->window() == window ? combo : nullptr;
}

// Watches every widget shown and every key about to be a shortcut.
class PopupCurrentItem : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride) {
      // Esc on an open popup is the popup's: a window's Esc shortcut (a list
      // that closes, a form abandoned) would reach it through the combo box,
      // the popup's parent, and close the window under the clerk.
      if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape || PopupCombo(watched) == nullptr) return false;
      event->accept();
      return true;
    }
    if (event->type() == QEvent::KeyPress) return ClosedComboKey(watched, static_cast<QKeyEvent*>(event));
    if (event->type() != QEvent::Show) return false;
    auto* popup = qobject_cast<QWidget*>(watched);
    if (popup == nullptr || !popup->isWindow()) return false;
    auto* combo = qobject_cast<QComboBox*>(popup->parentWidget());
    if (combo == nullptr || combo->count() == 0) return false;
    QAbstractItemView* view = combo->view();
    if (view == nullptr) return false;
    // The value the box shows: its choice, or the text typed into an
    // editable box when it is one of the items.
    int shown = combo->currentIndex();
    // An entry may be padded with blanks the box's text lacks.
    const QString typed = combo->currentText().trimmed();
    for (int i = 0; shown < 0 && combo->isEditable() && !typed.isEmpty() && i < combo->count(); ++i) {
      if (combo->itemText(i).trimmed().compare(typed, Qt::CaseInsensitive) == 0) shown = i;
    }
    // A blank box opens on no entry, whatever the list last showed: the
    // first Down goes to the first entry in every box alike. The view is
    // told so even when it has no entry yet: a list never told puts itself
    // on its first entry when the popup gives it the focus.
    if (shown < 0) {
      view->setCurrentIndex(QModelIndex());
      view->clearSelection();
      return false;
    }
    const QModelIndex item = combo->model()->index(shown, combo->modelColumn(), combo->rootModelIndex());
    if (view->currentIndex() != item) view->setCurrentIndex(item);
    return false;
  }

 private:
  // Keys typed into a closed drop-down: a space is part of the entry the
  // clerk is typing ("IVA 22"), never the opening of its list, whose keys
  // would then choose there; Alt+Up opens the list as Alt+Down does, never
  // moving the choice.
  static bool ClosedComboKey(QObject* watched, QKeyEvent* key) {
    auto* combo = qobject_cast<QComboBox*>(watched);
    if (combo == nullptr || combo->view() == nullptr || combo->view()->isVisible()) return false;
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && mods == Qt::AltModifier) {
      combo->showPopup();
      return true;
    }
    if (key->key() != Qt::Key_Space || combo->isEditable() || (mods & ~Qt::ShiftModifier) != 0) return false;
    // The box searches its entries by the text of a key it does not know.
    QKeyEvent search(QEvent::KeyPress, Qt::Key_unknown, key->modifiers(), key->text(), key->isAutoRepeat());
    QCoreApplication::sendEvent(combo, &search);
    return true;
  }
};

}  // namespace

void InstallComboPopupKeys() {
  static PopupCurrentItem* installed = nullptr;
  if (installed != nullptr || qApp == nullptr) return;
  installed = new PopupCurrentItem(qApp);
  qApp->installEventFilter(installed);
}

}  // namespace ui
