// The function keys of the buttons of a window built on neither list nor
// detail base (the balances, flows and bank-receipt dialogs, the document
// action dialogs): each button gets its key, named in its tooltip
// ("F8 - Ricevute Bancarie"), and the key clicks the button while it is
// enabled and shown, as the bases do for their bars.
#ifndef ZUBO_UI_DIALOG_KEYS_H_
#define ZUBO_UI_DIALOG_KEYS_H_

#include <QString>
#include <vector>

class QPushButton;
class QWidget;

namespace ui {

// Gives `button` of `window` the key `key` (numbered as gui::FunctionKeys;
// 0 gives none) and names it in the button's tooltip.
void SetButtonKey(QWidget* window, QPushButton* button, int key);

// The key SetButtonKey gave `button`; 0 when none.
int ButtonKey(const QPushButton* button);

// A new tooltip for `button` that keeps naming its key.
void SetKeyedTooltip(QPushButton* button, const QString& tooltip);

// A whole set of buttons is keyed by KeyButtons (ui/button_keys.h).

}  // namespace ui

#endif  // ZUBO_UI_DIALOG_KEYS_H_
