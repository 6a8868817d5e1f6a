// Alt with a letter or a digit is a mnemonic: it opens a menu or presses
// the control its window names by that letter; in a window of its own over
// the main window it opens the main window's menu of that letter (Esc from
// that menu gives the keys back to the box they came from); else it does
// nothing. Where no mnemonic takes it, the key never reaches a box as typing
// (a field would take the letter over its selected text, a list would search
// by it).
#ifndef ZUBO_UI_ALT_KEYS_H_
#define ZUBO_UI_ALT_KEYS_H_

namespace ui {

// Installs the rule on the running application (once; later calls do
// nothing). Needs a QApplication.
void InstallAltLetterKeys();

}  // namespace ui

#endif  // ZUBO_UI_ALT_KEYS_H_
