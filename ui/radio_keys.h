// The radio buttons of a group walked by keys, in every window alike: Tab
// enters the group on its chosen button and the next Tab leaves it; an
// arrow moves to the next enabled button of the group (Down, Right) or the
// one before (Up, Left) and chooses it, so the choice is always the button
// the keys stand on; an arrow with Alt, Ctrl or Meta does nothing. "Next"
// is reading order on the screen (row by row, left to right), so a group
// laid out in columns is walked as the clerk reads it and every button is
// reached.
//
// A group is an exclusive QButtonGroup; radio buttons in no such group form
// one group with the other ungrouped radio buttons of their parent widget
// (the buttons Qt makes exclusive by themselves, or those a window keeps
// exclusive by hand).
#ifndef ZUBO_UI_RADIO_KEYS_H_
#define ZUBO_UI_RADIO_KEYS_H_

class QWidget;

namespace ui {

// Installs the rule on the running application, for every radio button
// shown from now on (once; later calls do nothing). Needs a QApplication.
void InstallRadioKeys();

// Installs the rule and applies it at once to the groups under `root`.
void WatchRadioGroups(QWidget* root);

}  // namespace ui

#endif  // ZUBO_UI_RADIO_KEYS_H_
