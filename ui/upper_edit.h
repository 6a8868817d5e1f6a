// Single-line edits that turn typed letters into capitals, as the code boxes
// of the code tables do, keeping the caret where it was.
#ifndef ZUBO_UI_UPPER_EDIT_H_
#define ZUBO_UI_UPPER_EDIT_H_

class QLineEdit;

namespace ui {

void MakeUpperCase(QLineEdit* edit);
// True for an edit made upper case (its fields are measured in capitals).
bool IsUpperCase(const QLineEdit& edit);

}  // namespace ui

#endif  // ZUBO_UI_UPPER_EDIT_H_
