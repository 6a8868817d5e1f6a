// The year a payment goes into. A payment stays in the year it is received:
// one dated in a later year that is made goes into that year's documents,
// with its journal entry; one dated in another year is written into the
// working year's documents only on the clerk's Yes, No being the default.
// No answer stores a payment dated in a later year that is made into an
// earlier year. Every road on which a clerk dates a payment (a document's
// payment box, a due date's settlement in the agenda, a payment re-dated in
// the payments window) asks through here, before it writes anything.
#ifndef ZUBO_DUEDATES_CORE_PAYMENT_YEAR_H_
#define ZUBO_DUEDATES_CORE_PAYMENT_YEAR_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/rt/date.h"

namespace duedates {

// True when a payment dated `date` may go into the working year's documents:
// no date, a date of the working year, or the clerk's Yes to the question.
// A date of a later year that is made (data/year_making.h: a folder whose
// making has not reached its tables is no year yet) is refused unasked, the
// clerk told that the payment belongs to that year and `laterYearRoad`, the
// road that records it there. On No the clerk is told where the payment
// belongs: the year of its date when that year is made, else that the year
// is still to be made.
bool PaymentYearConfirmed(const rt::Date& date, std::string_view laterYearRoad);

// The year whose documents take a new payment of a document, dated `date`;
// nullopt, the clerk told, when nothing is to be written. A date of a later
// year that is made takes the payment into that year, whatever the paid
// document's year and whether that year's agenda holds it: the clerk is
// asked first (Sì the default: it is where the payment belongs) and a No
// writes nothing. Any other date is the working year's, asked as
// PaymentYearConfirmed asks.
std::optional<std::string> DocumentPaymentYear(const rt::Date& date);

// The year a payment of a document of `documentYear` is written in:
// `chosenYear` (the year DocumentPaymentYear gave, or the year of the day a
// bank's collection fell due, earlier or later than the working year) or,
// none chosen, the working year; the document's own year when it is a later
// year with a folder (a payment is never written in a year before its
// document's).
std::string PaymentYearFor(const std::string& documentYear, const std::string& chosenYear = {});

}  // namespace duedates

#endif  // ZUBO_DUEDATES_CORE_PAYMENT_YEAR_H_
