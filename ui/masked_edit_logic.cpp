/*
 * Keeps the text, caret and value of a single-line edit shaped by a picture template. SetFieldSpec
 * and SetPicture fix the type, template and separators, and SetValue formats a value into text_.
 * KeyDown, Char, Cut and Paste then change text_ against the template. UpdateEditOwner copies the
 * result to windowText_ and sets modified_, and Commit parses windowText_ back into value_.
 * Character positions and curPos_ count from 1, while selStart_ and selEnd_ count from 0. The
 * insert toggle and the default separators are shared by all instances.
 */
#include "ui/masked_edit_logic.h"

#include <algorithm>

#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace ui {

namespace masked_edit_detail {

// Decodes UTF-8 so that one element is one character position. A byte that starts no valid
// sequence becomes a character of its own, so bad input neither stops the loop nor reads past the
// end.
std::u32string ToU32(std::string_view s) {
  std::u32string out;
  size_t i = 0;
  while (i < s.size()) {
    const auto lead = static_cast<unsigned char>(s[i]);
    size_t len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (len > 1 && (i + len > s.size() || !rt::IsValidUtf8(s.substr(i, len)))) len = 1;
    // The mask strips the length bits of the lead byte: for two bytes 0x7F >> 2 is 0x1F, so C3 A0
    // gives 3 << 6 | 0x20 = 0xE0.
    char32_t c = len == 1 ? lead : lead & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(c);
    i += len;
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string ToUtf8(std::u32string_view s) {
  std::string out;
  for (const char32_t c : s) AppendUtf8(out, c);
  return out;
}

// Goes through UTF-8 because rt::Upper works on strings. A capital that is not exactly one
// character is refused and c stays, since a position holds one character.
char32_t UpperChar(char32_t c) {
  std::string one;
  AppendUtf8(one, c);
  const std::u32string up = ToU32(rt::Upper(one));
  return up.size() == 1 ? up[0] : c;
}

bool IsDigitChar(char32_t c) { return c >= U'0' && c <= U'9'; }

// Letters of the alphabets a Windows-1252 table can hold: ASCII and the
// accented Latin letters.
bool IsLetterChar(char32_t c) {
  if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) return true;
  return c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7;
}

// The range test comes before the cast to char, which would otherwise cut a wide character down to
// some unrelated byte. Zero is what TextAt and TemplateAt return outside their range, so it
// belongs to no set.
bool OneOf(char32_t c, std::string_view set) {
  return c < 0x80 && c != 0 && set.find(static_cast<char>(c)) != std::string_view::npos;
}

size_t RTrimmedLength(const std::u32string& s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == U' ') --n;
  return n;
}

// Values compare as the edit reports a change: numbers to eight decimals.
bool SameValue(const rt::Value& a, const rt::Value& b) {
  // Different alternatives are a change even when both look empty; this test also makes the
  // std::get below valid.
  if (a.index() != b.index()) return false;
  if (const auto* x = std::get_if<double>(&a)) return rt::IsZero(*x - std::get<double>(b), 8);
  return a == b;
}

// A letter's index here is its index in flags_, for SetPicture and HasFunction alike, so flags_
// needs a slot for every letter.
constexpr std::string_view kFunctionLetters = "BCDERXZ(!A";

struct Shared {
  rt::Separators separators{',', '.'};
  bool insertToggle = false;
};

// The function-local static is built on first use, so an edit constructed during static
// initialisation still finds it ready.
Shared& Globals() {
  static Shared shared;
  return shared;
}

}  // namespace masked_edit_detail

namespace med = masked_edit_detail;

void MaskedEditLogic::SetGlobalSeparators(rt::Separators separators) { med::Globals().separators = separators; }
rt::Separators MaskedEditLogic::GlobalSeparators() { return med::Globals().separators; }
bool MaskedEditLogic::InsertToggle() { return med::Globals().insertToggle; }
void MaskedEditLogic::SetInsertToggle(bool on) { med::Globals().insertToggle = on; }

// The separators are copied here, so a later SetGlobalSeparators does not reach an existing edit.
// The insert toggle, by contrast, is read afresh at each OverwriteMode call.
MaskedEditLogic::MaskedEditLogic() : separators_(GlobalSeparators()) {}

// ---- picture, type and field spec ----

void MaskedEditLogic::SetPicture(std::string_view picture) {
  picture_ = std::string(picture);
  size_t templateStart = 0;
  // A picture is an optional function part, "@" and letters up to the first blank, followed by the
  // template. "@E 999,999.99" sets the E flag and leaves "999,999.99" as the template; "@E" alone
  // leaves an empty one.
  if (!picture.empty() && picture.front() == '@') {
    const size_t blank = picture.find(' ');
    const size_t end = blank == std::string_view::npos ? picture.size() : blank;
    for (size_t i = 1; i < end; ++i) {
      const size_t flag = med::kFunctionLetters.find(picture[i]);
      if (flag == std::string_view::npos) continue;
      flags_[flag] = true;
      if (picture[i] == 'E') separators_ = {',', '.'};
    }
    templateStart = end == picture.size() ? end : end + 1;
  }
  template_ = med::ToU32(picture.substr(templateStart));
  // A date ignores the template it was given. This and the next test read type_, so the type has
  // to be known before the picture is set.
  if (type_ == 'D') {
    picture_ = "@D";
    template_ = med::ToU32(rt::kDateEditTemplate);
  }
  // A number without a point in its template is an integer edit; DecimalPos then places a virtual
  // point after the last position.
  if (type_ == 'N') integerTemplate_ = template_.find(U'.') == std::u32string::npos;
}

void MaskedEditLogic::SetFieldSpec(const EditFieldSpec& spec) {
  spec_ = spec;
  const char t = spec.type;
  const std::string defaultTemplate = rt::DefaultTemplate(t, spec.length, spec.decimals);
  const std::string& apply = spec.picture.empty() ? defaultTemplate : spec.picture;
  if (!apply.empty()) {
    template_ = med::ToU32(defaultTemplate);
    // Must precede SetPicture, which picks the date template and the integer rule by type_.
    type_ = t;
    SetPicture(apply);
  }
  // Logical and numeric fields start from a real value, so they show something formatted and
  // Commit has a value of the same type to compare with.
  if (t == 'L') SetValue(false);
  if (t == 'N') SetValue(0.0);
  modified_ = false;
}

bool MaskedEditLogic::HasFunction(char letter) const {
  const size_t flag = med::kFunctionLetters.find(letter);
  return flag != std::string_view::npos && flags_[flag];
}

// Position of the decimal point counted from 1, or 0 for none. "999,999.99" gives 8, and the
// integer template "9999" gives 5, one past its end, so that its digits are all "left of the
// point". A date gives 0, which keeps it out of the integer-part branches.
int MaskedEditLogic::DecimalPos() const {
  if (type_ == 'D') return 0;
  if (type_ == 'N' && integerTemplate_) return TemplateLength() + 1;
  const size_t dot = template_.find(U'.');
  return dot == std::u32string::npos ? 0 : static_cast<int>(dot) + 1;
}

// The template with its edit positions blanked and its literals kept. For a number the template's
// point and comma become the separators shown: with a decimal comma, "999.99" gives three blanks,
// a comma and two blanks.
std::string MaskedEditLogic::EmptyValue() const {
  std::u32string mask;
  for (const char32_t t : template_) {
    if (t < 0x80 && rt::IsEditTemplateChar(static_cast<char>(t))) {
      mask += U' ';
    } else if (type_ == 'N' && t == U'.') {
      mask += static_cast<char32_t>(separators_.decimal);
    } else if (type_ == 'N' && t == U',') {
      mask += static_cast<char32_t>(separators_.thousands);
    } else {
      mask += t;
    }
  }
  return med::ToUtf8(mask);
}

// ---- values ----

void MaskedEditLogic::SetUsualValue(const rt::Value& value) {
  // An empty value carries no type, so type_ stays as it was and the blank mask is shown instead
  // of a formatted value.
  const bool nil = std::holds_alternative<std::monostate>(value);
  rt::Value shown = value;
  if (std::holds_alternative<std::string>(value)) type_ = 'C';
  if (std::holds_alternative<double>(value)) type_ = 'N';
  if (std::holds_alternative<rt::Date>(value)) type_ = 'D';
  if (std::holds_alternative<bool>(value)) type_ = 'L';
  // Short text is padded to the template so that every template position has a character behind
  // it; PutChar ignores positions beyond the text.
  if (auto* s = std::get_if<std::string>(&shown); s && TemplateLength() > static_cast<int>(rt::Len(*s))) {
    *s = rt::PadR(*s, TemplateLength());
  }
  text_ = med::ToU32(nil ? EmptyValue() : rt::Transform(shown, picture_, separators_));
  // Refreshes the display alone: value_ and modified_ are left to the callers, and the caret
  // returns to the first position with no selection.
  windowText_ = Text();
  SetCurPos(1);
}

void MaskedEditLogic::SetValue(const rt::Value& value) {
  SetUsualValue(value);
  value_ = value;
  modified_ = false;
}

void MaskedEditLogic::ReplaceStoredValue(const rt::Value& value) {
  // The comparison has to come before the assignment, which destroys the old value.
  valueChanged_ = !med::SameValue(value_, value);
  value_ = value;
}

void MaskedEditLogic::SetTextValue(std::string_view text) {
  const char decimal = separators_.decimal;
  rt::Value value;
  if (spec_ && spec_->nullable) {
    // The braces build a two-character type spec, such as "N0" for a nullable number; a
    // non-nullable field passes the type letter alone.
    value = rt::TextToValue(text, picture_, std::string{type_, '0'}, decimal);
  } else if (type_ == 'N') {
    value = decimal == ',' ? rt::ValItalian(text) : rt::Val(text);
  } else {
    value = rt::TextToValue(text, picture_, std::string(1, type_), decimal);
  }
  ReplaceStoredValue(value);
  // Shows the value as parsed, so the text takes its canonical form whatever form was passed in.
  SetUsualValue(value_);
}

void MaskedEditLogic::Commit() {
  // Without an edit the stored value is not reparsed, so decimals that the picture does not show
  // are not lost by merely leaving the field.
  if (!modified_) return;
  const rt::Value old = value_;
  if (picture_.empty()) {
    // A plain edit: the window text as the type reads it.
    if (type_ == 'N' || type_ == 'D' || type_ == 'L') {
      value_ = rt::TextToValue(windowText_, "", std::string(1, type_), separators_.decimal);
    } else {
      value_ = windowText_;
    }
  } else {
    std::string text = windowText_;
    // The digits of an integer edit stand right-aligned before a decimal
    // separator that the template does not show.
    if (type_ == 'N' && integerTemplate_) text += separators_.decimal;
    const std::string typeSpec = spec_ && spec_->nullable ? std::string{type_, '0'} : std::string(1, type_);
    value_ = rt::TextToValue(text, picture_, typeSpec, separators_.decimal);
    const std::string reshown = rt::Transform(value_, picture_, separators_);
    // If formatting the parsed value does not give back the text, the text was not in canonical
    // form, and SetTextValue stores and shows it again.
    if (reshown != text) {
      if (type_ == 'N') {
        std::string number;
        if (const auto* n = std::get_if<double>(&value_)) {
          // Decimals are the positions after the point: picture "999.99" has length 6 and its
          // point at 4, which leaves 2.
          const int decimals = std::max(static_cast<int>(rt::Len(picture_)) - DecimalPos(), 0);
          // SetTextValue reads the number by the decimal separator in use, so the point from
          // FormatFixed has to be swapped first. An empty nullable value leaves the string empty.
          number = rt::StrTran(rt::FormatFixed(*n, decimals), ".", std::string(1, separators_.decimal));
        }
        SetTextValue(number);
      } else {
        SetTextValue(reshown);
      }
    }
  }
  modified_ = false;
  // Compares with the value held before the commit. SetTextValue may have set the flag already,
  // but against the value parsed a moment earlier.
  valueChanged_ = !med::SameValue(old, value_);
}

// ---- text, caret, selection, mode ----

std::string MaskedEditLogic::Text() const { return med::ToUtf8(text_); }

// Replaces what Commit will read without touching text_ or the caret. Passing false does not clear
// an earlier modification.
void MaskedEditLogic::SetWindowText(std::string_view text, bool modified) {
  windowText_ = std::string(text);
  if (modified) modified_ = true;
}

// The caret may stand one past the last character. Moving it drops the selection, so callers must
// use or delete the selection first.
void MaskedEditLogic::SetCurPos(int p) {
  curPos_ = std::clamp(p, 1, static_cast<int>(text_.size()) + 1);
  selStart_ = selEnd_ = curPos_ - 1;
}

// The caret given here counts from 0, curPos_ from 1.
void MaskedEditLogic::SetCaret(int caret) { SetCurPos(caret + 1); }

// Accepts the ends in either order and stores them sorted and clamped to the text; the caret is
// clamped separately and may stand at either end.
void MaskedEditLogic::SetSelection(int start, int end, int caret) {
  const int len = static_cast<int>(text_.size());
  start = std::clamp(start, 0, len);
  end = std::clamp(end, 0, len);
  selStart_ = std::min(start, end);
  selEnd_ = std::max(start, end);
  curPos_ = std::clamp(caret, 0, len) + 1;
}

// Setting 2 overwrites regardless of the toggle, 1 overwrites while the shared insert toggle is
// off, and any other value inserts.
bool MaskedEditLogic::OverwriteMode() const { return overWrite_ == 2 || (overWrite_ == 1 && !InsertToggle()); }

// ---- positions and characters ----

char32_t MaskedEditLogic::TemplateAt(int p) const {
  // Zero outside the template makes IsEditPos false there, so callers may probe neighbouring
  // positions without checking bounds.
  return p >= 1 && p <= TemplateLength() ? template_[static_cast<size_t>(p - 1)] : 0;
}

char32_t MaskedEditLogic::TextAt(int p) const {
  return p >= 1 && p <= static_cast<int>(text_.size()) ? text_[static_cast<size_t>(p - 1)] : 0;
}

// Tells whether c may stand under template character t. A literal accepts nothing, not even
// itself. blankOk lets a blank through when characters are shifted after a deletion.
bool MaskedEditLogic::Matches(char32_t c, char32_t t, bool blankOk) const {
  if (t >= 0x80 || !rt::IsEditTemplateChar(static_cast<char>(t))) return false;
  if (blankOk && c == U' ') return true;
  // A control character would break the single line the field holds.
  if (c < 0x20 || c == 0x7F) return false;
  const char32_t up = med::UpperChar(c);
  const std::string yesNo = std::string(rt::kNational.yesLetter) + std::string(rt::kNational.noLetter);
  switch (t) {
    case U'A':
      return med::IsLetterChar(c);
    case U'N':
      return med::IsLetterChar(c) || med::IsDigitChar(c);
    case U'X':
    case U'!':
      return true;
    case U'9':
      return med::IsDigitChar(c) || (type_ == 'N' && med::OneOf(c, " +-"));
    case U'#':
      return med::IsDigitChar(c) || med::OneOf(c, " +-");
    case U'Y':
      return med::OneOf(up, yesNo);
    case U'L':
      return med::OneOf(up, yesNo + std::string(rt::kNational.trueLetter) + std::string(rt::kNational.falseLetter));
    default:
      return false;
  }
}

bool MaskedEditLogic::IsEditPos(int p) const {
  const char32_t t = TemplateAt(p);
  return t != 0 && t < 0x80 && rt::IsEditTemplateChar(static_cast<char>(t));
}

bool MaskedEditLogic::IsValidChar(char32_t c, int p, bool blankOk) const { return Matches(c, TemplateAt(p), blankOk); }

// First edit position at or after p. With none left it returns p itself, not 0, so callers moving
// past the end get a position that SetCurPos clamps.
int MaskedEditLogic::NextEditPos(int p) const {
  for (int i = std::max(p, 1); i <= TemplateLength(); ++i) {
    if (IsEditPos(i)) return i;
  }
  return p;
}

// Last edit position at or before p, or 0 with none; SetCurPos turns that 0 into 1.
int MaskedEditLogic::PrevEditPos(int p) const {
  for (int i = std::min(p, TemplateLength()); i >= 1; --i) {
    if (IsEditPos(i)) return i;
  }
  return 0;
}

// The first "9" of the template, else its first "#"; 0 when it has neither.
int MaskedEditLogic::FirstDigitPos() const {
  size_t f = template_.find(U'9');
  if (f == std::u32string::npos) f = template_.find(U'#');
  return f == std::u32string::npos ? 0 : static_cast<int>(f) + 1;
}

// Where the shown number starts: its first non-blank character at an edit
// position or at the decimal point.
int MaskedEditLogic::FirstNumberPosition() const {
  const int len = static_cast<int>(text_.size());
  for (int i = 1; i < len; ++i) {
    if (TextAt(i) == U' ') continue;
    const char32_t t = TemplateAt(i);
    if (t == U'.' || IsEditPos(i)) return i;
  }
  // The loop stops before the last character, so a number in that place, or blank text, ends here;
  // empty text gives 1.
  return len > 0 ? len : 1;
}

// The position of the integer part's digit when that part is a lone "0"
// (nothing but blanks before it), else 0. Only for numbers with decimals or
// an integer template.
int MaskedEditLogic::LoneIntegerZero() const {
  if (type_ != 'N') return 0;
  const int dp = DecimalPos();
  // A point at position 1 leaves no integer part in front of it.
  if (dp <= 1) return 0;
  const int z = PrevEditPos(dp - 1);
  if (z < 1 || TextAt(z) != U'0') return 0;
  for (int i = 1; i < z; ++i) {
    if (TextAt(i) != U' ') return 0;
  }
  return z;
}

// Writes in place and never changes the length of the text. It does not mark the edit modified;
// the editing methods call UpdateEditOwner for that.
void MaskedEditLogic::PutChar(char32_t c, int p) {
  if (p < 1 || p > static_cast<int>(text_.size())) return;
  text_[static_cast<size_t>(p - 1)] = HasFunction('!') ? med::UpperChar(c) : c;
}

void MaskedEditLogic::InvalidAction() {
  if (beep_) beep_();
}

void MaskedEditLogic::UpdateEditOwner() {
  windowText_ = Text();
  modified_ = true;
}

// ---- keys ----

bool MaskedEditLogic::KeyDown(Key key) {
  const int dp = DecimalPos();
  const char32_t thousands = static_cast<char32_t>(separators_.thousands);
  switch (key) {
    case Key::Left:
      // Text starting with a blank, such as a right-aligned number, is walked one character at a
      // time, blanks included, stepping over a thousands separator. Otherwise the caret jumps
      // between edit positions.
      if (TextAt(1) == U' ' && curPos_ > 1) {
        SetCurPos(TextAt(curPos_ - 1) == thousands ? PrevEditPos(curPos_ - 1) : curPos_ - 1);
      } else {
        SetCurPos(PrevEditPos(curPos_ - 1));
      }
      return true;
    case Key::Right:
      if (TextAt(1) == U' ' && curPos_ < dp) {
        SetCurPos(TextAt(curPos_ + 1) == thousands ? NextEditPos(curPos_ + 1) : curPos_ + 1);
      } else {
        SetCurPos(NextEditPos(curPos_ + 1));
      }
      return true;
    case Key::Home:
      SetCurPos(NextEditPos(1));
      return true;
    case Key::End:
      // In text the end is after the last non-blank character; in other types it is after the last
      // edit position, blank or not.
      SetCurPos(type_ == 'C' ? static_cast<int>(med::RTrimmedLength(text_)) + 1 : PrevEditPos(TemplateLength()) + 1);
      return true;
    case Key::Delete:
    case Key::Backspace:
      // Delete without a selection passes equal ends, which DeleteSelection takes as the one
      // character at the caret.
      if (key == Key::Delete || HasSelection()) {
        DeleteSelection(selStart_ + 1, selEnd_ + 1);
      } else {
        // Backspace skips literals on its left. At the start p is 0: the caret stays at 1 and
        // DeleteChar reports an invalid action.
        const int p = PrevEditPos(curPos_ - 1);
        SetCurPos(p);
        DeleteChar(p);
      }
      if (type_ == 'N' || type_ == 'D') CursorRule();
      return true;
    case Key::Escape:
      return true;
  }
  return false;
}

bool MaskedEditLogic::Char(char32_t c) {
  // Backspace, Tab, Escape and Enter arrive here as characters too; they are reported as handled
  // and must not reach the text.
  if (c == 8 || c == 9 || c == 27 || c == 13) return true;
  // A point or a comma typed in a number is its decimal separator, whatever
  // the separator shown (the numeric pad types ".", an Italian keyboard ","):
  // nobody types the thousands separator. In any other edit they stand.
  if (type_ == 'N' && (c == U'.' || c == U',')) c = static_cast<char32_t>(separators_.decimal);
  const int dp = DecimalPos();
  // The separator moves the caret to the first decimal rather than entering a character. An
  // integer edit has no such place, so there it goes on to ProcessChar, which refuses it.
  if (c == static_cast<char32_t>(separators_.decimal) && type_ == 'N' && dp > 0 && !integerTemplate_) {
    if (HasSelection()) DeleteSelection(selStart_ + 1, selEnd_ + 1);
    SetCurPos(dp + 1);
    return true;
  }
  if (HasSelection()) {
    DeleteSelection(selStart_ + 1, selEnd_ + 1);
    if (type_ == 'N' || type_ == 'D') CursorRule();
  }
  ProcessChar(c);
  return true;
}

// After a deletion in a number or a date the caret leaves a literal.
void MaskedEditLogic::CursorRule() {
  const int dp = DecimalPos();
  // A caret at the decimal point stays there, because digits typed at that spot enter the integer
  // part.
  const bool applies = (dp != 0 && curPos_ != dp) || (dp == 0 && curPos_ <= TemplateLength());
  if (applies && !IsEditPos(curPos_)) SetCurPos(NextEditPos(curPos_ + 1));
}

void MaskedEditLogic::ProcessChar(char32_t c) {
  if (c == U' ' && type_ == 'N') return;
  const int dp = DecimalPos();
  const bool overwrite = OverwriteMode();
  int p = curPos_;
  if (type_ == 'N' && p != dp) {
    // A digit typed among the leading blanks belongs at the start of the number. Overwriting
    // writes at curPos_, so there the caret has to follow; InsertChar gets p instead.
    if (p < dp && TextAt(p) == U' ') {
      p = FirstNumberPosition();
      if (overwrite) SetCurPos(p);
    } else if (p > dp && p <= static_cast<int>(text_.size()) && TextAt(p) == U' ') {
      // Decimals are filled without gaps: a digit typed beyond them goes right after the last one.
      p = static_cast<int>(med::RTrimmedLength(text_)) + 1;
      SetCurPos(p);
    }
  }
  char32_t t = TemplateAt(p);
  if (t == U'.') {
    // At the point, a digit will enter on its left, so it is checked against that position.
    t = TemplateAt(p - 1);
  } else if (type_ == 'N' && integerTemplate_ && p > TemplateLength()) {
    const size_t firstNonBlank = text_.find_first_not_of(U' ');
    const size_t trimmed = firstNonBlank == std::u32string::npos ? 0 : text_.size() - firstNonBlank;
    // Past the end of an integer edit a digit is accepted while blanks remain on the left. With
    // "9999", "  42" is 2 characters long and takes another; "1234" keeps t at 0 and refuses it.
    if (static_cast<int>(trimmed) < TemplateLength()) t = TemplateAt(p - 1);
  }
  if (!Matches(c, t, false)) {
    InvalidAction();
    return;
  }
  if (t == U'!') c = med::UpperChar(c);

  const int zero = LoneIntegerZero();
  if (!overwrite && zero > 0 && p <= zero) {
    // The zero shown for an empty amount is no digit of the number: the first
    // digit typed takes its place ("12,5" typed over "0,00" is 12,50, not
    // 120,50), and the next ones enter after it.
    PutChar(c, zero);
    // Dates are overwritten in either mode, since shifting would carry digits from day to month. A
    // number with room on the left is shifted at the point even in overwrite mode.
    SetCurPos(zero);
  } else if ((!overwrite && type_ != 'D') || (type_ == 'N' && curPos_ == dp && TextAt(1) == U' ')) {
    if (!InsertChar(c, p)) return;
  } else {
    // A caret past the end of blank text would write nowhere, so entry restarts at the first
    // position.
    if (static_cast<int>(text_.size()) < curPos_ && med::RTrimmedLength(text_) == 0) SetCurPos(1);
    p = curPos_;
    if (TemplateAt(p) == U'.') {
      ++p;
      SetCurPos(p);
    }
    PutChar(c, p);
    const char32_t next = TemplateAt(curPos_ + 1);
    // Stepping onto the separator lets the final move below land behind it, even when that move is
    // a single step.
    if (next == U',' || next == U'.') SetCurPos(curPos_ + 1);
  }

  UpdateEditOwner();
  const int f = FirstDigitPos();
  // While the number still has blanks on its left the caret advances one place, which brings it
  // back to the point after a shift to the left.
  if (TextAt(f) == U' ' && curPos_ < dp) {
    SetCurPos(curPos_ + 1);
  } else {
    SetCurPos(NextEditPos(curPos_ + 1));
  }
}

bool MaskedEditLogic::InsertChar(char32_t c, int p) {
  const int dp = DecimalPos();
  const int f = FirstDigitPos();
  // The caret is at or left of the point; an integer edit falls entirely here. With "999,999",
  // typing 4 after "    123" gives "  1.234" where the point is the thousands separator.
  if (p <= dp) {
    if (f > 0 && TextAt(f) == U' ' && p > f) {
      // Room on the left: the digits move one edit position left, like a
      // calculator's, and the new one enters before the caret.
      for (int i = f; i < p; ++i) {
        if (IsEditPos(i)) {
          // Going left to right, each position takes its right neighbour before that one is
          // overwritten. Beyond the text TextAt gives 0, which becomes a blank.
          const char32_t from = TextAt(NextEditPos(i + 1));
          PutChar(from == 0 ? U' ' : from, i);
        } else if (TemplateAt(i) == U',' && TextAt(PrevEditPos(i)) != U' ') {
          PutChar(static_cast<char32_t>(separators_.thousands), i);
        }
      }
      PutChar(c, TemplateAt(p - 1) == U',' ? p - 2 : p - 1);
      SetCurPos(p - 1);
    } else if (IsEditPos(p)) {
      // With no room on the left the digit at p is replaced, even in insert mode.
      PutChar(c, p);
    } else {
      // A full integer part: writing at the decimal point would destroy the
      // separator and misplace every digit.
      InvalidAction();
      return false;
    }
    return true;
  }
  // Right of the point, or in text without one, the rest moves right and what no longer fits is
  // lost: 9 typed before the 3 of "12,34" in "99.99" gives "12,93".
  char32_t carry = TextAt(p);
  PutChar(c, p);
  int n = p;
  int x = NextEditPos(p + 1);
  while (x > n && IsValidChar(carry, x)) {
    const char32_t next = TextAt(x);
    PutChar(carry, x);
    carry = next;
    n = x;
    x = NextEditPos(n + 1);
  }
  return true;
}

void MaskedEditLogic::DeleteChar(int p) {
  if (!IsEditPos(p)) {
    InvalidAction();
    return;
  }
  const int dp = DecimalPos();
  int reached = p;
  if (p < dp) {
    // Integer part: the digits on the left move right into the gap.
    int f = FirstDigitPos();
    if (f == 0) f = NextEditPos(1);
    SetCurPos(p + 1);
    // Runs right to left so that each digit is copied before its place is refilled. A separator is
    // blanked when no digit will remain on its left: with "999,999", deleting the 3 of "  1.234"
    // leaves "    124".
    for (int q = p - 1; q >= f && q >= 1; --q) {
      if (IsEditPos(q)) {
        PutChar(TextAt(q), NextEditPos(q + 1));
      } else if (TemplateAt(q) == U',' &&
                 (TextAt(PrevEditPos(PrevEditPos(q) - 1)) == U' ' || PrevEditPos(q) == f)) {
        PutChar(U' ', q);
      }
    }
    reached = f;
  } else if (type_ != 'D') {
    // The characters on the right move left while they fit.
    int n = p;
    int x = NextEditPos(p + 1);
    while (x > n) {
      const char32_t ch = TextAt(x);
      // Past the end TextAt gives 0, which fits nowhere and ends the loop. In "99.99", deleting
      // the 3 of "12,34" gives "12,4" and a trailing blank.
      if (!IsValidChar(ch, n, true) && !(ch == U'*' && type_ == 'N')) break;
      if (IsEditPos(x)) {
        PutChar(ch, n);
        PutChar(U' ', x);
      } else {
        PutChar(U' ', n);
      }
      n = x;
      x = NextEditPos(x + 1);
    }
    reached = n;
  }
  // The place vacated by the shift is blanked. For a date, reached is still p, so the digit is
  // blanked and nothing moves.
  if (IsEditPos(reached)) PutChar(U' ', reached);
  if (type_ == 'N' && reached < dp) {
    // A thousands separator with no digit on its left goes.
    const size_t k = text_.find(static_cast<char32_t>(separators_.thousands));
    // k counts from 0, so as a position from 1 it names the character just left of the separator.
    if (k != std::u32string::npos && TextAt(static_cast<int>(k)) == U' ') PutChar(U' ', static_cast<int>(k) + 1);
  }
  UpdateEditOwner();
}

// s and e count from 1 and e is exclusive; e equal to s means the single character at s. From the
// next line on e is inclusive, and e0 keeps the original.
void MaskedEditLogic::DeleteSelection(int s, int e) {
  const int e0 = e;
  e = e <= s ? s : e - 1;
  const int dp = DecimalPos();
  const bool overwrite = OverwriteMode();
  if (s < dp && e < dp) {
    // Each deletion moves the digits on its left to the right and leaves those after i in place,
    // so going upwards is right: "1234" without positions 2 and 3 becomes "  14".
    for (int i = s; i <= e; ++i) {
      if (IsEditPos(i)) DeleteChar(i);
    }
    if (overwrite) {
      SetCurPos(integerTemplate_ && s != e && e == static_cast<int>(text_.size()) ? s : e + 1);
    } else {
      SetCurPos(s == e ? s + 1 : e + 1);
    }
  } else if (s < dp) {
    for (int i = s; i <= dp; ++i) {
      if (IsEditPos(i)) DeleteChar(i);
    }
    for (int i = dp + 1; i <= e; ++i) {
      // Decimals close up to the left, so the next one to delete keeps arriving at the first
      // decimal position. From "12,34", deleting "2,3" leaves " 1,4 ".
      if (IsEditPos(i)) DeleteChar(dp + 1);
    }
    SetCurPos(overwrite ? s : dp);
  } else if (type_ == 'D') {
    for (int i = s; i <= e; ++i) {
      if (IsEditPos(i)) DeleteChar(i);
    }
    // With no selection the caret steps past the blanked digit; after a selection it returns to
    // the start, ready for retyping.
    SetCurPos(s == e0 ? s + 1 : s);
  } else if (type_ == 'N') {
    for (int i = s; i <= e; ++i) {
      if (IsEditPos(i)) DeleteChar(s);
    }
    SetCurPos(s);
  } else {
    const int len = static_cast<int>(text_.size());
    // Text closes up from the right and the tail is blanked: "ABCDE" without positions 2 and 3
    // becomes "ADE  ". A character that does not fit its new position stops the shift.
    for (int i = 1; i <= len - s + 1; ++i) {
      if (IsEditPos(e + i)) {
        const char32_t ch = TextAt(e + i);
        if (!IsValidChar(ch, s + i - 1, true)) break;
        PutChar(ch, s + i - 1);
      } else {
        PutChar(U' ', s + i - 1);
      }
    }
    UpdateEditOwner();
    SetCurPos(s);
  }
}

// ---- clipboard and focus ----

std::optional<std::string> MaskedEditLogic::Cut() {
  if (!HasSelection()) return std::nullopt;
  const int s = selStart_ + 1;
  const int e = selEnd_ + 1;
  // Taken before the deletion, which rewrites text_. Literals and separators inside the selection
  // are copied too.
  const std::string cut = med::ToUtf8(std::u32string_view(text_).substr(static_cast<size_t>(s - 1),
                                                                        static_cast<size_t>(e - s)));
  DeleteSelection(s, e);
  return cut;
}

bool MaskedEditLogic::Paste(std::string_view text) {
  if (text.empty()) return false;
  if (HasSelection()) DeleteSelection(selStart_ + 1, selEnd_ + 1);
  // A caret resting on a literal is first moved to a place that can take a character.
  if ((type_ == 'N' && TemplateAt(curPos_) == U',') ||
      (type_ == 'D' && curPos_ <= TemplateLength() && !IsEditPos(curPos_))) {
    SetCurPos(NextEditPos(curPos_ + 1));
  }
  const int dp = DecimalPos();
  for (const char32_t c : med::ToU32(text)) {
    // Pasted characters bypass Char and its reading of both point and comma as the decimal. A
    // thousands separator in a pasted number is therefore refused and skipped, while the decimal
    // separator steps over the point.
    if (c == static_cast<char32_t>(separators_.decimal) && curPos_ == dp && !integerTemplate_) {
      SetCurPos(NextEditPos(curPos_ + 1));
    } else {
      ProcessChar(c);
    }
  }
  return true;
}

void MaskedEditLogic::FocusIn(bool inBrowserCell) {
  // Numbers are not selected on entry, so the first digit typed does not delete the amount shown.
  if (template_.empty() || type_ == 'N') return;
  if (inBrowserCell && !HasSelection()) return;
  const int last = static_cast<int>(med::RTrimmedLength(text_));
  // Trailing padding stays outside the selection, and the caret goes to the end of the real text.
  SetSelection(0, last, last);
}

}  // namespace ui
