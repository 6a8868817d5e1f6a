// The year a payment goes into. A payment stays in the year it is received:
// one dated in another year than the working one is written into the working
// year's documents only on the clerk's Yes, No being the default. Every road
// on which a clerk dates a payment (a document's payment box, a due date's
// settlement in the agenda) asks the same question through here, before it
// writes anything.
#ifndef ZUBO_DUEDATES_CORE_PAYMENT_YEAR_H_
#define ZUBO_DUEDATES_CORE_PAYMENT_YEAR_H_

#include <optional>

#include "duedates/core/due_document.h"
#include "platform/rt/date.h"

namespace duedates {

// True when a payment dated `date` may go into the working year's documents:
// no date, a date of the working year, or the clerk's Yes to the question.
// On No the clerk is told where the payment belongs: the year of its date
// when that year is made (data/year_making.h: a folder whose making has not
// reached its tables is no year yet), else that the year is still to be made.
// For the payment of a `document` of the working year, the year of the date
// reaches it only through a due date of it carried into that year's agenda:
// without one the clerk is told that the year cannot reach the document and
// that Yes records the payment in the working year.
bool PaymentYearConfirmed(const rt::Date& date, const std::optional<DueDocumentKey>& document = std::nullopt);

}  // namespace duedates

#endif  // ZUBO_DUEDATES_CORE_PAYMENT_YEAR_H_
