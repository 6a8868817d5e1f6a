// The fields of the resource editors (operators, machines and tools): a line
// edit with its label on one row, or framed in a box titled like the field.
#ifndef ZUBO_PRODUCTION_RESOURCE_FIELDS_H_
#define ZUBO_PRODUCTION_RESOURCE_FIELDS_H_

class QGridLayout;
class QLineEdit;
class QWidget;

namespace production {

// The help topic of the resource windows.
inline constexpr char kResourceHelpTopic[] = "TAB_PAGA";

// An edit named `name` at `row`, its label (`label`, showing `text`) in the
// first column.
QLineEdit* LabelledEdit(QWidget* owner, QGridLayout* form, const char* label, const char* text, const char* name,
                        int maxLength, int row);
// An edit named `name` in the group box `box` titled `title`, at `row`, `column`.
QLineEdit* BoxedEdit(QWidget* owner, QGridLayout* form, const char* box, const char* title, const char* name, int row,
                     int column);

}  // namespace production

#endif  // ZUBO_PRODUCTION_RESOURCE_FIELDS_H_
