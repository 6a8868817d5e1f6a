/*
 * Stores each button's function key as a dynamic property on the button itself. A key press is
 * answered by searching the window's buttons at that moment, so enabling, hiding or adding a
 * button needs no update here.
 */
#include "ui/dialog_keys.h"

#include <QPushButton>
#include <QTimer>

#include "platform/gui/function_keys.h"
#include "ui/button_keys.h"

namespace ui {
namespace {

constexpr char kKeyProperty[] = "zuboFunctionKey";
constexpr char kListening[] = "zuboButtonKeysListening";

}  // namespace

void SetButtonKey(QWidget* window, QPushButton* button, int key) {
  button->setProperty(kKeyProperty, key);
  button->setToolTip(KeyedTooltip(key, button->toolTip()));
  if (key <= 0) return;
  gui::FunctionKeys* keys = gui::FunctionKeys::Of(window);
  keys->Take({key});
  // The flag sits on the window because several buttons share one connection: with a second
  // connection, one press would click the button twice.
  if (window->property(kListening).toBool()) return;
  window->setProperty(kListening, true);
  QObject::connect(keys, &gui::FunctionKeys::pressed, window, [window](int n) {
    // Queued: what the button does may show a box, which must not run
    // inside the shortcut's dispatch.
    QTimer::singleShot(0, window, [window, n] {
      for (QPushButton* b : window->findChildren<QPushButton*>()) {
        if (ButtonKey(b) == n && b->isEnabled() && b->isVisibleTo(window)) {
          b->click();
          // Stops at the first match, so one press clicks one button.
          return;
        }
      }
    });
  });
}

int ButtonKey(const QPushButton* button) { return button->property(kKeyProperty).toInt(); }

void SetKeyedTooltip(QPushButton* button, const QString& tooltip) {
  button->setToolTip(KeyedTooltip(ButtonKey(button), tooltip));
}

}  // namespace ui
