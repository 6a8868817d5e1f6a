#include "ui/vantissle.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <memory>

namespace ui {

VANTISSLE::VANTISSLE(QWidget* parent) : QLineEdit(parent) {
  // A drop would put text in without the template's checks.
  setAcceptDrops(false);
  logic_.SetBeep([] { QApplication::beep(); });
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (!showing_) logic_.SetWindowText(text.toStdString(), true);
  });
}

void VANTISSLE::SetPicture(const std::string& picture) { logic_.SetPicture(picture); }

void VANTISSLE::SetFieldSpec(const EditFieldSpec& spec) {
  logic_.SetFieldSpec(spec);
  Show();
}

void VANTISSLE::SetUsualValue(const rt::Value& value) {
  logic_.SetUsualValue(value);
  Show();
}

void VANTISSLE::SetValue(const rt::Value& value) {
  logic_.SetValue(value);
  Show();
}

void VANTISSLE::SetTextValue(const std::string& text) {
  logic_.SetTextValue(text);
  Show();
}

void VANTISSLE::Update() {
  logic_.Commit();
  Show();
}

void VANTISSLE::PushCaret() {
  const int caret = cursorPosition();
  if (hasSelectedText()) {
    const int start = selectionStart();
    logic_.SetSelection(start, start + static_cast<int>(selectedText().size()), caret);
  } else {
    logic_.SetCaret(caret);
  }
}

void VANTISSLE::Show() {
  showing_ = true;
  const QString text = QString::fromStdString(logic_.WindowText());
  if (text != this->text()) setText(text);
  if (logic_.Masked()) {
    if (logic_.HasSelection()) {
      const int start = logic_.SelectionStart();
      const int end = logic_.SelectionEnd();
      if (logic_.Caret() == start) {
        setSelection(end, start - end);
      } else {
        setSelection(start, end - start);
      }
    } else {
      setCursorPosition(logic_.Caret());
    }
  }
  showing_ = false;
}

void VANTISSLE::TypeText(const QString& text) {
  PushCaret();
  for (const char32_t c : text.toUcs4()) {
    if (c >= 0x20 && c != 0x7F) logic_.Char(c);
  }
  Show();
}

bool VANTISSLE::Cut() {
  PushCaret();
  const std::optional<std::string> cut = logic_.Cut();
  if (!cut) return false;
  QApplication::clipboard()->setText(QString::fromStdString(*cut));
  Show();
  return true;
}

bool VANTISSLE::Paste() {
  const QString text = QApplication::clipboard()->text();
  if (text.isEmpty()) return false;
  PushCaret();
  logic_.Paste(text.toStdString());
  Show();
  return true;
}

void VANTISSLE::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const Qt::KeyboardModifiers mods = event->modifiers();
  if (key == Qt::Key_Insert && !(mods & (Qt::ShiftModifier | Qt::ControlModifier))) {
    MaskedEditLogic::SetInsertToggle(!MaskedEditLogic::InsertToggle());
  }
  if (!Masked()) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  if (key == Qt::Key_Escape) {
    if (escape_) escape_();
    event->ignore();
    return;
  }
  const bool shift = mods & Qt::ShiftModifier;
  const bool ctrl = mods & Qt::ControlModifier;
  const bool cursorKey = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End;
  if (allowSelection_ && shift && cursorKey) {
    QLineEdit::keyPressEvent(event);  // keyboard selection
    return;
  }
  // The clipboard commands, by Ctrl+letter or by the platform's other keys.
  if (event->matches(QKeySequence::Paste)) {
    Paste();
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::Cut)) {
    Cut();
    event->accept();
    return;
  }
  if (ctrl) {
    // Copy, Undo and Ctrl with the cursor keys are the line edit's own.
    QLineEdit::keyPressEvent(event);
    return;
  }
  std::optional<MaskedEditLogic::Key> logicKey;
  switch (key) {
    case Qt::Key_Left: logicKey = MaskedEditLogic::Key::Left; break;
    case Qt::Key_Right: logicKey = MaskedEditLogic::Key::Right; break;
    case Qt::Key_Home: logicKey = MaskedEditLogic::Key::Home; break;
    case Qt::Key_End: logicKey = MaskedEditLogic::Key::End; break;
    case Qt::Key_Delete: logicKey = MaskedEditLogic::Key::Delete; break;
    case Qt::Key_Backspace: logicKey = MaskedEditLogic::Key::Backspace; break;
    default: break;
  }
  if (logicKey) {
    PushCaret();
    logic_.KeyDown(*logicKey);
    Show();
    event->accept();
    return;
  }
  const QString text = event->text();
  if (!text.isEmpty() && text.front().isPrint()) {
    TypeText(text);
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);  // Tab, Enter and the rest go on to the owner
}

void VANTISSLE::inputMethodEvent(QInputMethodEvent* event) {
  if (!Masked() || event->commitString().isEmpty()) {
    QLineEdit::inputMethodEvent(event);
    return;
  }
  TypeText(event->commitString());
  event->accept();
}

void VANTISSLE::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (!Masked()) return;
  PushCaret();
  logic_.FocusIn(inBrowserCell_);
  Show();
}

void VANTISSLE::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  Update();
}

void VANTISSLE::contextMenuEvent(QContextMenuEvent* event) {
  const std::unique_ptr<QMenu> menu(createStandardContextMenu());
  if (Masked()) {
    // Cut, paste and delete of the menu go through the template as keys do.
    for (QAction* action : menu->actions()) {
      const QString name = action->objectName();
      if (name != QLatin1String("edit-cut") && name != QLatin1String("edit-paste") &&
          name != QLatin1String("edit-delete")) {
        continue;
      }
      action->disconnect();
      if (name == QLatin1String("edit-cut")) {
        connect(action, &QAction::triggered, this, [this] { Cut(); });
      } else if (name == QLatin1String("edit-paste")) {
        connect(action, &QAction::triggered, this, [this] { Paste(); });
      } else {
        connect(action, &QAction::triggered, this, [this] {
          PushCaret();
          logic_.KeyDown(MaskedEditLogic::Key::Delete);
          Show();
        });
      }
    }
  }
  menu->exec(event->globalPos());
}

}  // namespace ui
