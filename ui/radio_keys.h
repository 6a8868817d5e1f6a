// The radio buttons of an exclusive group walked by keys: Tab enters the
// group on its chosen button and the next Tab leaves it; an arrow moves to
// the next button of the group (Down, Right) or the one before (Up, Left)
// and chooses it, so the choice is always the button the keys stand on.
// The list and detail bases watch every group of their window when it is
// first shown; other windows call WatchRadioGroups themselves.
#ifndef ZUBO_UI_RADIO_KEYS_H_
#define ZUBO_UI_RADIO_KEYS_H_

class QWidget;

namespace ui {

// Watches every exclusive button group under `root` (once each).
void WatchRadioGroups(QWidget* root);

}  // namespace ui

#endif  // ZUBO_UI_RADIO_KEYS_H_
