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
// start of the day, sets exactly the date typed when it exists. A typed date
// that does not exist (31/02) or lies outside the field's range is refused
// with a warning and the field goes back to the date it had, instead of
// keeping the month's last day.
#ifndef ZUBO_UI_DATE_TYPING_H_
#define ZUBO_UI_DATE_TYPING_H_

class QDateEdit;

namespace ui {

void AcceptTypedDates(QDateEdit* edit);

}  // namespace ui

#endif  // ZUBO_UI_DATE_TYPING_H_
