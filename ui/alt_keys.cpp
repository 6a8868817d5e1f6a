#include "ui/alt_keys.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace ui {
namespace {

// A menu of the main window opened from a window of its own: the box that
// had the keys there, given them back when the clerk leaves the menu by Esc
// (the main window would keep them, in its menu bar, and the window's next
// key would be lost).
//
// The main window is not activated to show its menu: the menu takes the
// keys as a popup does, and the window manager, which activates windows when
// it gets round to it, could hand the activation to the main window after
// Esc gave it back. A command chosen from the menu activates the main
// window once it has run, as it would be had the clerk opened the menu there.
struct CameFrom {
  QPointer<QMenuBar> bar;
  QPointer<QWidget> focus;
  QPointer<QWidget> mainFocus;  // the main window's own box with the keys
  bool escaped = false;
  bool chosen = false;
};

CameFrom& Pending() {
  static CameFrom pending;
  return pending;
}

bool OfPendingBar(QObject* watched) {
  const auto* menu = qobject_cast<QMenu*>(watched);
  const QMenuBar* bar = Pending().bar.data();
  return menu != nullptr && bar != nullptr && bar->actions().contains(menu->menuAction());
}

// A menu of the bar closed: once no other menu of it took its place (the
// arrows move along the bar), the keys go back where they came from when
// Esc closed it; any other way out (a command chosen, a click elsewhere)
// leaves them to what it opened.
void MenuClosed() {
  if (Pending().bar.isNull() || QApplication::activePopupWidget() != nullptr) return;
  const CameFrom from = Pending();
  Pending() = {};
  QWidget* main = from.bar->window();
  // A command chosen from the menu: the main window takes the keys, unless
  // the command's own box holds them. Asked of the window itself: a window
  // counts as active already while a window of its own over it has the keys.
  if (from.chosen && QApplication::activeModalWidget() == nullptr && main->windowHandle() != nullptr) {
    // In front too: the window manager may leave the window the menu was
    // opened from over it, the activation refused as stolen.
    main->raise();
    main->windowHandle()->requestActivate();
    return;
  }
  if (!from.escaped || from.focus.isNull() || !from.focus->isVisible()) return;
  // Esc left the bar waiting for keys with its menu highlighted; a second
  // Esc lets it go, and the main window's own box keeps its keys for when
  // the clerk goes back there.
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(from.bar, &esc);
  if (!from.mainFocus.isNull() && main->focusWidget() == from.bar.data()) {
    from.mainFocus->setFocus(Qt::OtherFocusReason);
  }
  QWidget* window = from.focus->window();
  window->raise();
  window->activateWindow();
  from.focus->setFocus(Qt::OtherFocusReason);
}

// The commands of a bar are watched once, for the menus opened from here.
constexpr const char* kMenuCommandsWatched = "zuboAltKeysWatched";

// A window of its own over the main window (a job order, a dialog left
// open beside the lists) has no menu bar: Alt with the letter of one of the
// main window's menus opens that menu, as it would from the main window.
// Not while a modal dialog holds the keys.
bool OpenMainMenu(QObject* receiver, int key) {
  if (QApplication::activeModalWidget() != nullptr) return false;
  // The window system hands a key to the window first, which passes it on
  // to its box with the keys: that box is where the keys came from.
  QWidget* widget = qobject_cast<QWidget*>(receiver);
  if (widget == nullptr && qobject_cast<QWindow*>(receiver) != nullptr) widget = QApplication::focusWidget();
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
      Pending() = {bar, widget, main->focusWidget(), false, false};
      if (!bar->property(kMenuCommandsWatched).toBool()) {
        bar->setProperty(kMenuCommandsWatched, true);
        QObject::connect(bar, &QMenuBar::triggered, bar, [bar] {
          if (Pending().bar == bar) Pending().chosen = true;
        });
      }
      // The main window is not raised over the window the keys come from:
      // the menu shows over every window by itself, and Esc leaves that
      // window where the clerk sees it. Raised, the main window would hide
      // it while it keeps the keyboard, as the window manager leaves the
      // activation where it is.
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
    if (event->type() == QEvent::Hide && OfPendingBar(watched)) QTimer::singleShot(0, watched, [] { MenuClosed(); });
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape && OfPendingBar(watched)) Pending().escaped = true;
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
