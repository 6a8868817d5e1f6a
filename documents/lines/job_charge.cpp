/*
 * Turns the booking's results into a yes or no for the callers, warning the clerk on the way.
 * Reserving and booking share that one translation, so both answer alike; which lines charge, and
 * at what net price, is worked out apart from it.
 */
#include "documents/lines/job_charge.h"

#include "base/msgbox.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"

namespace documents {
namespace {

// A job order deleted meanwhile takes no charge: the document goes on
// without it, and the clerk learns once which job order it was.
bool Told(plant::JobBooking& booking, const plant::JobCharge& charge, plant::UpcommResult r) {
  if (r == plant::UpcommResult::kLocked) shell::WARNING(plant::kJobOrderInUse);
  // The order of the test matters: TellGone is asked only about a job order that is gone, and its
  // answer decides whether the warning shows.
  if (r == plant::UpcommResult::kGone && booking.TellGone(charge.comprot)) {
    shell::WARNING(JobGoneMessage(charge.comprot));
  }
  return r == plant::UpcommResult::kBooked || r == plant::UpcommResult::kSkipped || r == plant::UpcommResult::kGone;
}

}  // namespace

bool ChargesJobOrder(std::string_view comprot, std::string_view mark) {
  // Blanks around the mark don't count, and a job order number of blanks alone is none.
  const std::string m = rt::AllTrim(mark);
  return !rt::AllTrim(comprot).empty() && (m == "C" || m == "X");
}

double JobNet(double price, std::string_view discount) { return pricing::TOTSCN(price, 1, discount); }

std::string JobGoneMessage(std::string_view comprot) {
  return "La commessa " + plant::JobNumberText(comprot) +
         " è stata eliminata da un altro operatore:\ri suoi valori effettivi non sono stati aggiornati.";
}

bool ReserveJobCharge(plant::JobBooking& booking, const plant::JobCharge& charge) {
  return Told(booking, charge, booking.Reserve(charge));
}

bool BookJobCharge(plant::JobBooking& booking, const plant::JobCharge& charge) {
  return Told(booking, charge, booking.Book(charge));
}

}  // namespace documents
