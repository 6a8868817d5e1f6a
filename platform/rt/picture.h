// Pictures: the value-to-text formatter (xBase Transform) and the readers
// that turn the text of a masked edit back into a value.
//
// A picture is an optional function block and a template. When it starts with
// "@", the function block runs from the second character to the first blank
// and the template is everything after that blank ("@E #,###.##"); "@" with
// letters and no blank has functions only. Any other picture is all template.
//
// Function letters: B left-aligns numbers; C adds " CR" after positive
// numbers (and the reader drops a trailing "CR"); D makes a date picture (and
// the number reader joins the date digits); E uses Italian separators ("," for
// decimals, "." for thousands); R inserts template literals into character
// values (and the reader drops them again); X adds " DB" after negative
// numbers; Z shows a zero as blanks; "(" (or ")") shows a negative number in
// parentheses; "!" upper-cases character values; A has no display effect.
// Letters of the function block count whatever their case.
//
// Template characters: the edit positions are "A N X 9 ! Y L #". In a number
// template "9", "#", "$" and "*" are digit positions ("$" and "*" fill unused
// leading positions with themselves), the first "." is the decimal point and
// "," a thousands separator shown only where a digit stands to its left; any
// other character is a literal and is shown as it is. Characters are counted
// as characters, not bytes.
//
// Logical values use the national letters of this program, Italian: "V"/"F"
// for true/false at "L" positions and "S"/"N" for yes/no at "Y" positions.
// The logical reader accepts the national words everywhere and, when the
// picture holds an "L", the English ones too, so that what an "L" edit accepts
// ("V", "S", "T", "Y") reads back as true.
//
// No function throws or depends on the process locale; a malformed picture
// gives a best-effort text, never a crash.
#ifndef ZUBO_PLATFORM_RT_PICTURE_H_
#define ZUBO_PLATFORM_RT_PICTURE_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/rt/date.h"
#include "platform/rt/value.h"

namespace rt {

struct Picture {
  bool hasFunctions = false;  // the picture started with "@"
  std::string functions;      // the function block without "@", as written
  std::string tmpl;           // the template, blanks around it kept

  // True when `letter` is in the function block, compared without case.
  bool Has(char letter) const;

  static Picture Parse(std::string_view picture);
};

// The characters a user types into (the rest of a template is literals).
bool IsEditTemplateChar(char c);

// The national words for logical values.
struct NationalWords {
  std::string_view trueWord, trueLetter, falseWord, falseLetter;
  std::string_view yesWord, yesLetter, noWord, noLetter;
};
inline constexpr NationalWords kNational{"VERO", "V", "FALSO", "F", "SI", "S", "NO", "N"};

// The edit template of a date: the date format "dd/mm/yy" with its letters
// turned into "9".
inline constexpr std::string_view kDateEditTemplate = "99/99/99";

// The picture a field gets when it has none of its own: "C" -> "X" x len;
// "N" -> "#" x len, with a "." replacing the (dec + 1)th "#" from the right
// when dec > 0 (10.2 -> "#######.##"); "D" -> "@D"; "L" -> "L"; any other
// type (or a width below 1 for C and N) -> "".
std::string DefaultTemplate(char type, int len, int dec);

// Separators a number template shows at its "." and "," positions when the
// picture has no "E".
struct Separators {
  char decimal = '.';
  char thousands = ',';
};

// The value as text, one character per template position (the decorations
// " CR", " DB" and ")" follow the template):
// - numbers: rounded to the template's decimals and right-aligned, a "-" in
//   the position before the first digit; a number that does not fit turns
//   its digit and "," positions into "*". An empty template is that of 10
//   integer digits and 2 decimals.
// - text: the characters at the edit positions; without R a literal position
//   replaces the character at its place, with R it is inserted. Cut or padded
//   with blanks to the template; with an empty template the text itself.
// - dates: day, month and year digits at the edit positions, four-digit year
//   when there are at least eight; an empty template gives DTOC. An empty date
//   leaves the edit positions blank.
// - logicals: the national letter at the first edit position ("L" when the
//   template is empty), the other edit positions blank.
// - nil: "".
std::string Transform(const Value& value, std::string_view picture, Separators separators);
inline std::string Transform(const Value& value, std::string_view picture) {
  return Transform(value, picture, Separators{});
}

// Text to number, the reverse of Transform for the text a masked edit shows.
// `decimalSep` is the program's decimal separator. Blanks around the text are
// ignored; the text is lined up with the template on the decimal separator and
// its digits at digit positions are read, other characters skipped. A "-"
// more than the template holds makes it negative, as do "DB" (X), "( )" ("("
// or ")"); "CR" (C) is dropped. With D the number is made of the day, month
// and year digits. No digits at all give 0, or nullopt when `nullable`.
std::optional<double> TextToNumber(std::string_view text, const Picture& picture, char decimalSep,
                                   bool nullable = false);

// With R, the characters at literal positions of the template are dropped.
// A blank result of a nullable value is "".
std::string TextToString(std::string_view text, const Picture& picture, bool nullable = false);

// True when the candidate character (the first of the text; with R the one
// at the first "Y" or "L" of the template; the whole text when the template is
// empty) is a true or yes word in upper case.
bool TextToLogical(std::string_view text, const Picture& picture);

// "dd/mm/yy" or "dd/mm/yyyy", day first also under E; anything else gives the
// empty date.
Date TextToDate(std::string_view text, const Picture& picture);

// Dispatches on `typeSpec`: its first letter ("N", "C", "L", "D", any case)
// and, when it is two characters with "0" second, nullable. A nullable number
// without digits and any other type letter give nil.
Value TextToValue(std::string_view text, std::string_view picture, std::string_view typeSpec, char decimalSep);

}  // namespace rt

#endif  // ZUBO_PLATFORM_RT_PICTURE_H_
