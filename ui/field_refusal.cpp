/*
 * Shows the error first and moves the focus afterwards; only a QLineEdit also gets its text
 * selected, other widgets just receive the focus.
 */
#include "ui/field_refusal.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QWidget>

#include "base/msgbox.h"
#include "platform/gui/qt_message_sink.h"

namespace ui {

bool RefuseField(QWidget* field, QWidget* window, std::string_view message) {
  {
    const gui::BoxOwner owner(window);
    shell::ERROR(message);
  }
  if (field == nullptr) return false;
  field->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
  return false;
}

}  // namespace ui
