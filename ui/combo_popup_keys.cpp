#include "ui/combo_popup_keys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace ui {

namespace {

// Watches every widget shown: a combo box's popup is a window of its own
// whose parent is the combo box.
class PopupCurrentItem : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    auto* popup = qobject_cast<QWidget*>(watched);
    if (popup == nullptr || !popup->isWindow()) return false;
    auto* combo = qobject_cast<QComboBox*>(popup->parentWidget());
    if (combo == nullptr || combo->count() == 0) return false;
    QAbstractItemView* view = combo->view();
    if (view == nullptr || view->currentIndex().isValid()) return false;
    view->setCurrentIndex(combo->model()->index(0, combo->modelColumn(), combo->rootModelIndex()));
    return false;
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
