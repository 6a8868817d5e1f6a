// The window side of a refused value: the error box over the window, then
// the focus on the field at fault with its text selected, so the user types
// the correction at once. Used by the list and detail bases' Refuse.
#ifndef ZUBO_UI_FIELD_REFUSAL_H_
#define ZUBO_UI_FIELD_REFUSAL_H_

#include <string_view>

class QWidget;

namespace ui {

// Shows `message` (an ERROR box owned by `window`) and puts the focus on
// `field` when there is one. Always false.
bool RefuseField(QWidget* field, QWidget* window, std::string_view message);

}  // namespace ui

#endif  // ZUBO_UI_FIELD_REFUSAL_H_
