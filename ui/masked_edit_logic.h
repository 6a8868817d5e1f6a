// What the masked edit does with its picture, its text and each key, without
// any widget: VANTISSLE holds one and only forwards events to it.
//
// The edit keeps a picture (function block and template), a value type
// ("C", "N", "D", "L") and an edit text with one character per template
// position. Typed characters are checked against the template character at
// the caret and written in place; in the integer part of a number digits
// enter from the right like a calculator, elsewhere they are typed over or
// pushed right. Deleting mirrors both. The text turns back into a value with
// the runtime's picture readers (rt::TextToValue).
//
// Positions are counted from 1 inside (position p puts the caret before the
// p-th character); the caret and selection of the public interface are
// 0-based as a line edit counts them. Characters are Unicode code points.
// Nothing here throws.
#ifndef ZUBO_UI_MASKED_EDIT_LOGIC_H_
#define ZUBO_UI_MASKED_EDIT_LOGIC_H_

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rt/picture.h"
#include "platform/rt/value.h"

namespace ui {

// What a form gives an edit instead of a picture: the field's type, width and
// decimals, an optional picture of its own, and whether an empty text means
// "no value".
struct EditFieldSpec {
  char type = 'C';
  int length = 0;
  int decimals = 0;
  std::string picture;
  bool nullable = false;
};

class MaskedEditLogic {
 public:
  enum class Key { Left, Right, Home, End, Delete, Backspace, Escape };

  // The separators of a new edit come from these program-wide ones
  // (Italian by default: "," for decimals, "." for thousands).
  static void SetGlobalSeparators(rt::Separators separators);
  static rt::Separators GlobalSeparators();

  // The keyboard's Insert toggle, shared by every edit: with OverWrite 1 an
  // edit types over while it is off.
  static bool InsertToggle();
  static void SetInsertToggle(bool on);

  MaskedEditLogic();

  // ---- picture, type and field spec ----
  void SetPicture(std::string_view picture);
  const std::string& Picture() const { return picture_; }
  const std::u32string& EditTemplate() const { return template_; }
  void SetType(char type) { type_ = type; }
  char Type() const { return type_; }
  // Sets template, type and picture from the field description and gives
  // the edit its initial value (false for "L", 0 for "N").
  void SetFieldSpec(const EditFieldSpec& spec);
  bool HasFieldSpec() const { return spec_.has_value(); }
  bool HasFunction(char letter) const;  // letters of "BCDERXZ(!A" as set
  int TemplateLength() const { return static_cast<int>(template_.size()); }
  // 1-based: after the template for an integer number, at its "." otherwise,
  // 0 for dates and templates without ".".
  int DecimalPos() const;
  bool IntegerTemplate() const { return integerTemplate_; }
  rt::Separators Separators() const { return separators_; }
  std::string EmptyValue() const;  // the blank mask

  // ---- values ----
  // Shows `value` (nil: the blank mask); the stored value is left alone.
  void SetUsualValue(const rt::Value& value);
  // A value from the owner: shown and stored, not modified.
  void SetValue(const rt::Value& value);
  // A text from the owner (a browser cell's shown text): read, stored, shown.
  void SetTextValue(std::string_view text);
  // Turns the shown text into the stored value when it was modified; reshows
  // it in the picture's form.
  void Commit();
  const rt::Value& Value() const { return value_; }
  bool Modified() const { return modified_; }
  bool ValueChanged() const { return valueChanged_; }

  // ---- text, caret, selection, mode ----
  std::string Text() const;        // the edit text
  const std::string& WindowText() const { return windowText_; }
  // A change made by the plain line edit (empty template): the window text
  // is the text to commit.
  void SetWindowText(std::string_view text, bool modified);
  int Caret() const { return curPos_ - 1; }
  int SelectionStart() const { return selStart_; }
  int SelectionEnd() const { return selEnd_; }
  bool HasSelection() const { return selEnd_ > selStart_; }
  // Caret alone (empty selection) or a selection [start, end) with the caret
  // at one of its ends; values are clamped to the text.
  void SetCaret(int caret);
  void SetSelection(int start, int end, int caret);
  // 0 inserts, 1 types over while the Insert toggle is off, 2 always types over.
  void SetOverWrite(int mode) { overWrite_ = mode; }
  int OverWrite() const { return overWrite_; }
  bool OverwriteMode() const;
  // Called once per refused character or deletion at a literal.
  void SetBeep(std::function<void()> beep) { beep_ = std::move(beep); }

  // ---- keys and clipboard ----
  // Whether the edit handles keys at all: with an empty template the plain
  // line edit does.
  bool Masked() const { return !template_.empty(); }
  // A key press (cursor keys, Delete, Backspace, Escape). True when handled.
  bool KeyDown(Key key);
  // A typed character. Tab, Enter, Escape and Backspace as characters are
  // swallowed; "." and "," are the decimal separator in a number edit.
  bool Char(char32_t c);
  // The selected characters as shown (literals included), then removed;
  // nullopt when nothing is selected.
  std::optional<std::string> Cut();
  // Each character through the typing rules; false for an empty text.
  bool Paste(std::string_view text);
  // Getting the focus: a non-numeric edit selects its text up to the last
  // non-blank character (in a browser cell only when something is selected).
  void FocusIn(bool inBrowserCell);

 private:
  // 1-based character access; 0 outside.
  char32_t TemplateAt(int p) const;
  char32_t TextAt(int p) const;
  bool Matches(char32_t c, char32_t templateChar, bool blankOk) const;
  bool IsEditPos(int p) const;
  bool IsValidChar(char32_t c, int p, bool blankOk = false) const;
  int NextEditPos(int p) const;
  int PrevEditPos(int p) const;
  int FirstDigitPos() const;
  int FirstNumberPosition() const;
  int LoneIntegerZero() const;
  void PutChar(char32_t c, int p);
  void SetCurPos(int p);
  void InvalidAction();
  void UpdateEditOwner();
  void ProcessChar(char32_t c);
  bool InsertChar(char32_t c, int p);  // false when refused
  void DeleteChar(int p);
  void DeleteSelection(int s, int e);
  void CursorRule();
  void ReplaceStoredValue(const rt::Value& value);

  std::string picture_;
  std::u32string template_;
  char type_ = 0;
  std::u32string text_;
  std::string windowText_;
  rt::Separators separators_;
  bool integerTemplate_ = true;
  std::array<bool, 10> flags_{};  // B C D E R X Z ( ! A
  std::optional<EditFieldSpec> spec_;

  rt::Value value_;
  bool modified_ = false;
  bool valueChanged_ = false;

  int curPos_ = 1;
  int selStart_ = 0;
  int selEnd_ = 0;
  int overWrite_ = 0;
  std::function<void()> beep_;
};

}  // namespace ui

#endif  // ZUBO_UI_MASKED_EDIT_LOGIC_H_
