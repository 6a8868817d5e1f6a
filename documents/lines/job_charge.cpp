#include "documents/lines/job_charge.h"

#include "base/msgbox.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"

namespace documents {
namespace {

bool Told(plant::UpcommResult r) {
  if (r == plant::UpcommResult::kLocked) shell::WARNING(plant::kJobOrderInUse);
  return r == plant::UpcommResult::kBooked || r == plant::UpcommResult::kSkipped;
}

}  // namespace

bool ChargesJobOrder(std::string_view comprot, std::string_view mark) {
  const std::string m = rt::AllTrim(mark);
  return !rt::AllTrim(comprot).empty() && (m == "C" || m == "X");
}

double JobNet(double price, std::string_view discount) { return pricing::TOTSCN(price, 1, discount); }

bool ReserveJobCharge(plant::JobBooking& booking, const plant::JobCharge& charge) {
  return Told(booking.Reserve(charge));
}

bool BookJobCharge(plant::JobBooking& booking, const plant::JobCharge& charge) { return Told(booking.Book(charge)); }

}  // namespace documents
