// The function keys of a bar's buttons: every button of a form has a key,
// named in its tooltip ("F7 - Stampa"). The standard operations keep their
// keys (F1 to F6); STAMPA takes F7; any other button the first key left free
// from F7 to F12, then from Shift+F7 to Shift+F12, so that no button is
// reachable by the mouse alone. Keys are numbered as gui::FunctionKeys.
#ifndef ZUBO_UI_BUTTON_KEYS_H_
#define ZUBO_UI_BUTTON_KEYS_H_

#include <QString>
#include <set>
#include <string_view>
#include <vector>

class QPushButton;
class QWidget;

namespace ui {

// The standard key of a button's name: AIUTO F1, NUOVO F2, MODIFICA F3,
// ABBANDONA F4, SALVA F5, ELIMINA F6, STAMPA F7; 0 for any other name.
int StandardButtonKey(std::string_view name);

// Keys the buttons of a window built on neither base as the bases key
// theirs: each takes the key its tooltip names, else the standard key of
// its name, else the first key left free from F7 up (keys `window` holds
// already count as taken); its tooltip names the key ("F7 - Stampa"), and
// the key clicks the button while it is enabled and shown. A disabled
// button that says it is not available yet is left as it is.
void KeyButtons(QWidget* window, const std::vector<QPushButton*>& buttons);

// The first key from F7 up that `taken` does not hold; 0 when none is left.
int FreeButtonKey(const std::set<int>& taken);

// The key a tooltip names by its prefix ("F3 - ..."); 0 when none.
int NamedKey(const QString& tooltip);

// The key's name and the tooltip: "F7 - Stampa", "Maiusc+F7 - Stampa"; a key
// the tooltip already named is replaced by `key`; the tooltip alone when
// `key` is 0.
QString KeyedTooltip(int key, const QString& tooltip);

}  // namespace ui

#endif  // ZUBO_UI_BUTTON_KEYS_H_
