#include "duedates/core/payment_service.h"

#include <utility>

namespace duedates {
namespace {

PaymentService& Service() {
  static PaymentService service;
  return service;
}

}  // namespace

void SetPaymentService(PaymentService service) { Service() = std::move(service); }

std::optional<double> PAGFAT(const PaymentRequest& request) {
  if (!Service()) return std::nullopt;
  return Service()(request);
}

}  // namespace duedates
