// Single-line edits that turn typed letters into capitals, as the code boxes
// of the code tables do, keeping the caret where it was.
#ifndef ZUBO_TABLES_UPPER_EDIT_H_
#define ZUBO_TABLES_UPPER_EDIT_H_

class QLineEdit;

namespace tables {

void MakeUpperCase(QLineEdit* edit);

}  // namespace tables

#endif  // ZUBO_TABLES_UPPER_EDIT_H_
