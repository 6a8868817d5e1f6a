#include "ui/alt_keys.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>

namespace ui {
namespace {

class AltLetterKeys : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl+Alt is AltGr on some keyboards, which types characters.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods != Qt::AltModifier) return false;
    const QString typed = key->text();
    // A mnemonic that matched was taken as a shortcut before this press.
    return typed.size() == 1 && typed.at(0).isLetterOrNumber();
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
