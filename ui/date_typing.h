// Dates typed the Italian way into a day/month/year date field.
//
// A date field moves to the month by itself once the day has two digits; the
// "/" typed next would move on once more and send the month's digits into the
// year, so "15/03/2027" became 15 of the month shown. The field also cuts a
// day to the month it shows while the month and year are still being typed:
// "29/02/2028" typed over a date of 2026 became 28/02/2028, and "31/03/2027"
// typed over a February date lost its day the same way.
//
// AcceptTypedDates makes such a field (display format "dd/MM/yyyy") swallow a
// separator ("/", "-" or ".") typed at the very start of a section, where the
// field has just moved there itself (a separator after a single digit, as in
// "5/3/2027", still moves on), and, once a whole date has been typed from the
// start of the day, sets exactly the date typed when it exists. Entered by
// Tab, Shift+Tab or a click (one that selects, or one that only places the
// caret), the field takes its first digit as the start of a whole date at the
// day, whatever section shows selected or holds the caret; the arrows, or a
// click inside a field already in use, move to a section whose digits are
// then typed over, unless they go on in a row to a whole date (six or eight
// digits, or three groups parted by two separators), which is taken whole
// wherever the caret stood. A typed date that does not exist (31/02) or lies
// outside the field's range is refused with a warning and the field goes
// back to the date it had, instead of keeping the month's last day; so is a
// date the sections' editing made outside that range. A field with no range
// of its own holds a hundred years either side of the working year.
//
// A form's date that may stay blank lives in a line edit instead: MakeDateLine
// gives it the document form's mask, day/month/four-digit year, so a year is
// never cut to two digits ("13/12/2026" kept whole, never 2020). Entered by
// Tab, Shift+Tab, a mnemonic or a click, the first digit typed starts a whole
// date (the mask would otherwise keep the old year's last digits, or take
// nothing past the year where a click left the caret); a text that is
// no date is refused in words when the line is left ("Data non valida: ..."),
// the keys left in it, and a two-digit year is shown whole once read.
#ifndef ZUBO_UI_DATE_TYPING_H_
#define ZUBO_UI_DATE_TYPING_H_

#include <QString>

#include <optional>

#include "platform/rt/date.h"

class QDateEdit;
class QLineEdit;

namespace ui {

void AcceptTypedDates(QDateEdit* edit);

// The mask "99/99/9999" on a form's date line edit.
void MakeDateLine(QLineEdit* edit);
// A date as the date line shows it ("13/12/2026"); blank for the empty date.
QString DateLineText(const rt::Date& date);
// Shows `date` in a date line unless it shows that date already: setting
// the same date again would move the caret to the end of the mask, where
// the digits typed next are refused.
void ShowDateLine(QLineEdit* edit, const rt::Date& date);
// The date of a date line's text: the empty date for a blank one, nullopt
// for a text that is no date (malformed, or a day the month lacks).
std::optional<rt::Date> DateLineValue(const QString& text);
// Whether a date line's text is a date (or blank) that may be taken; a text
// that is no date is refused as Return refuses it, in words, the keys left
// in the line. For a command run by a key that leaves the line where it is.
bool TakeDateLine(QLineEdit* edit);

}  // namespace ui

#endif  // ZUBO_UI_DATE_TYPING_H_
