// Dates typed the Italian way into a day/month/year date field.
//
// A date field moves to the month by itself once the day has two digits; the
// "/" typed next would move on once more and send the month's digits into the
// year, so "15/03/2027" became 15 of the month shown. AcceptTypedSeparators
// makes such a field swallow a separator ("/", "-" or ".") typed at the very
// start of a section, where the field has just moved there itself; a
// separator after a single digit ("5/3/2027") still moves on.
#ifndef ZUBO_DUEDATES_DATE_TYPING_H_
#define ZUBO_DUEDATES_DATE_TYPING_H_

class QDateEdit;

namespace duedates {

void AcceptTypedSeparators(QDateEdit* edit);

}  // namespace duedates

#endif  // ZUBO_DUEDATES_DATE_TYPING_H_
