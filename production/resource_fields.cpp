/*
 * Builds a named line edit with its caption and places the two in the caller's grid, either as
 * label and edit side by side or as a titled box around the edit.
 */
#include "production/resource_fields.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace production {

QLineEdit* LabelledEdit(QWidget* owner, QGridLayout* form, const char* label, const char* text, const char* name,
                        int maxLength, int row) {
  auto* l = new QLabel(text, owner);
  l->setObjectName(label);
  auto* edit = new QLineEdit(owner);
  edit->setObjectName(name);
  edit->setMaxLength(maxLength);
  // A mnemonic in the label's text then moves the focus to the edit.
  l->setBuddy(edit);
  form->addWidget(l, row, 0);
  form->addWidget(edit, row, 1, 1, 2);
  return edit;
}

QLineEdit* BoxedEdit(QWidget* owner, QGridLayout* form, const char* box, const char* title, const char* name, int row,
                     int column) {
  auto* frame = new QGroupBox(title, owner);
  frame->setObjectName(box);
  auto* edit = new QLineEdit(frame);
  edit->setObjectName(name);
  // A box's title is no buddy label, so the edit carries the title as its own accessible name.
  edit->setAccessibleName(title);
  auto* layout = new QVBoxLayout(frame);
  layout->addWidget(edit);
  form->addWidget(frame, row, column);
  return edit;
}

}  // namespace production
