#include "ui/upper_edit.h"

#include <QLineEdit>
#include <QValidator>

namespace ui {
namespace upper_edit_internal {

// Turns the text to capitals as it is typed or pasted: the edit then holds,
// and announces, only the capitalised text.
class UpperCaseValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    return Acceptable;
  }
};

}  // namespace upper_edit_internal

void MakeUpperCase(QLineEdit* edit) {
  edit->setValidator(new upper_edit_internal::UpperCaseValidator(edit));
  edit->setProperty("upperCase", true);
}

bool IsUpperCase(const QLineEdit& edit) { return edit.property("upperCase").toBool(); }

}  // namespace ui
