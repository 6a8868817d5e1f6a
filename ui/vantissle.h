// VANTISSLE: the system's masked single-line edit, a QLineEdit whose keys,
// clipboard commands and focus go to a MaskedEditLogic. The widget only
// translates events and shows the logic's text, caret and selection.
//
// A form gives it a field spec (or a picture and a type), sets values with
// SetValue and reads Value() after Update(), which runs when the edit loses
// the focus. An edit with an empty template behaves as a plain line edit.
#ifndef ZUBO_UI_VANTISSLE_H_
#define ZUBO_UI_VANTISSLE_H_

#include <QLineEdit>
#include <functional>
#include <string>

#include "ui/masked_edit_logic.h"

namespace ui {

class VANTISSLE : public QLineEdit {
 public:
  explicit VANTISSLE(QWidget* parent = nullptr);

  void SetPicture(const std::string& picture);
  const std::string& Picture() const { return logic_.Picture(); }
  void SetType(char type) { logic_.SetType(type); }
  char Type() const { return logic_.Type(); }
  void SetFieldSpec(const EditFieldSpec& spec);
  int TemplateLength() const { return logic_.TemplateLength(); }
  int DecimalPos() const { return logic_.DecimalPos(); }
  std::string EmptyValue() const { return logic_.EmptyValue(); }

  // Shows a value without storing it (nil: the blank mask).
  void SetUsualValue(const rt::Value& value);
  // Shows and stores a value; the edit is unmodified afterwards.
  void SetValue(const rt::Value& value);
  // Reads a text (a browser cell's shown text) into the value and shows it.
  void SetTextValue(const std::string& text);
  // Turns the text into the value when it was modified.
  void Update();
  const rt::Value& Value() const { return logic_.Value(); }
  bool Modified() const { return logic_.Modified(); }
  bool ValueChanged() const { return logic_.ValueChanged(); }

  // 0 inserts, 1 types over until the Insert key is toggled, 2 types over.
  void SetOverWrite(int mode) { logic_.SetOverWrite(mode); }
  int OverWrite() const { return logic_.OverWrite(); }
  // Shift with the cursor keys extends the selection (on by default).
  void SetAllowSelection(bool allow) { allowSelection_ = allow; }
  // An in-cell editor of a browser selects its text on focus only when
  // something was selected.
  void SetInBrowserCell(bool inCell) { inBrowserCell_ = inCell; }
  // Called on Escape before the key goes on to the owner.
  void SetEscapeHandler(std::function<void()> handler) { escape_ = std::move(handler); }

  // The clipboard commands through the typing rules. Cut answers false when
  // nothing is selected, Paste when the clipboard holds no text.
  bool Cut();
  bool Paste();

  MaskedEditLogic& Logic() { return logic_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  bool Masked() const { return logic_.Masked() && !isReadOnly(); }
  void PushCaret();  // the window's caret and selection into the logic
  void Show();       // the logic's text, caret and selection into the window
  void TypeText(const QString& text);

  MaskedEditLogic logic_;
  bool allowSelection_ = true;
  bool inBrowserCell_ = false;
  bool showing_ = false;
  std::function<void()> escape_;
};

}  // namespace ui

#endif  // ZUBO_UI_VANTISSLE_H_
