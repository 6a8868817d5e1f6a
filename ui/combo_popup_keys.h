// Combo-box popups that take keys at once and alike: a popup of a box that
// shows no choice (current index -1) opens on no entry, whatever it showed
// last, and the first Down goes to the first entry; a popup of a box
// that shows a value opens on that value (an editable box's typed text too,
// when it is one of the items but for blanks or case); the combo's choice
// changes only when the clerk takes an item, as before. Esc on an open
// popup closes the popup alone, the focus back on its box: the window's own
// Esc (closing a list, abandoning a form) does not run under it. Keys typed
// into a closed box search its entries, a space included; the popup opens by
// Alt+Down or Alt+Up (or the mouse), never by a key of the entry typed.
#ifndef ZUBO_UI_COMBO_POPUP_KEYS_H_
#define ZUBO_UI_COMBO_POPUP_KEYS_H_

namespace ui {

// Installs the rule on the running application (once; later calls do
// nothing). Needs a QApplication.
void InstallComboPopupKeys();

}  // namespace ui

#endif  // ZUBO_UI_COMBO_POPUP_KEYS_H_
