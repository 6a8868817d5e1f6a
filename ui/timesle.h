// TIMESLE: the in-cell editor of an hour column, a line edit for a duration
// held as text "HH:MM". Digits type over the digit at the caret (the colon is
// stepped over), Backspace, Delete and Space put a zero in place, and after
// each change the text is brought back to the layout by DURATIONVALID. When
// the edit loses the focus a changed text becomes its value, normalised.
#ifndef ZUBO_UI_TIMESLE_H_
#define ZUBO_UI_TIMESLE_H_

#include <QLineEdit>
#include <string>
#include <string_view>

namespace ui {

// The text in the layout of `hourDigits` hour digits, ":" and two minute
// digits. Hours are the number the first hourDigits characters start with,
// capped at 10^hourDigits - 1; minutes the number at the two characters after
// the colon's place, capped at 59. A blank second character makes the text
// its first character followed by "0" (minutes then read as 0). Anything that
// is not a number reads as 0; a negative number reads as 0 too.
std::string DURATIONVALID(std::string_view text, int hourDigits);

class TIMESLE : public QLineEdit {
 public:
  explicit TIMESLE(QWidget* parent = nullptr);

  // Shows a stored value as it stands; the edit is unchanged afterwards.
  void SetValue(const std::string& value);
  // The cell's value: what was set, or the normalised text after a change.
  const std::string& Value() const { return value_; }
  bool ValueChanged() const { return valueChanged_; }
  bool Modified() const { return modified_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // The caret the keys work from: the start of a selection, if any.
  int CaretPos() const;
  // Writes `c` over the (index + 1)-th character, normalises and shows.
  void ReplaceAndShow(int index, char c);
  void UPDATEEDITOWNER(const QString& text);

  static constexpr int kHourDigits = 2;
  std::string value_;
  bool valueChanged_ = false;
  bool modified_ = false;
};

}  // namespace ui

#endif  // ZUBO_UI_TIMESLE_H_
