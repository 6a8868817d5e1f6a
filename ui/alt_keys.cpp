#include "ui/alt_keys.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QObject>

namespace ui {
namespace {

// A window of its own over the main window (a job order, a dialog left
// open beside the lists) has no menu bar: Alt with the letter of one of the
// main window's menus opens that menu, as it would from the main window.
// Not while a modal dialog holds the keys.
bool OpenMainMenu(QObject* receiver, int key) {
  if (QApplication::activeModalWidget() != nullptr) return false;
  auto* widget = qobject_cast<QWidget*>(receiver);
  const QWidget* from = widget != nullptr ? widget->window() : nullptr;
  const QKeySequence wanted(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(key)));
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* main = qobject_cast<QMainWindow*>(top);
    if (main == nullptr || main == from || !main->isVisible()) continue;
    auto* bar = main->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (bar == nullptr) continue;
    for (QAction* menu : bar->actions()) {
      if (menu->menu() == nullptr || !menu->isVisible() || !menu->isEnabled()) continue;
      if (QKeySequence::mnemonic(menu->text()) != wanted) continue;
      main->raise();
      main->activateWindow();
      bar->setActiveAction(menu);
      return true;
    }
  }
  return false;
}

class AltLetterKeys : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl+Alt is AltGr on some keyboards, which types characters.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods != Qt::AltModifier) return false;
    const QString typed = key->text();
    // A mnemonic that matched was taken as a shortcut before this press.
    if (typed.size() != 1 || !typed.at(0).isLetterOrNumber()) return false;
    OpenMainMenu(watched, key->key());
    return true;
  }
};

}  // namespace

void InstallAltLetterKeys() {
  static AltLetterKeys* installed = nullptr;
  if (installed != nullptr || qApp == nullptr) return;
  installed = new AltLetterKeys(qApp);
  qApp->installEventFilter(installed);
}

}  // namespace ui
