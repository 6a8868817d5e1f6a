#include "duedates/core/payment_service.h"

#include <utility>

namespace duedates {
namespace {

PaymentService& Service() {
  static PaymentService service;
  return service;
}

PaymentGroupQuery& Query() {
  static PaymentGroupQuery query;
  return query;
}

DocumentSettlement& Settlement() {
  static DocumentSettlement settle;
  return settle;
}

}  // namespace

void SetPaymentService(PaymentService service) { Service() = std::move(service); }

std::optional<double> PAGFAT(const PaymentRequest& request) {
  if (!Service()) return std::nullopt;
  return Service()(request);
}

void SetPaymentGroupQuery(PaymentGroupQuery query) { Query() = std::move(query); }

std::optional<PaymentGroupState> PaymentGroup(const std::string& identity, const std::string& protocol) {
  if (!Query()) return std::nullopt;
  return Query()(identity, protocol);
}

void SetDocumentSettlement(DocumentSettlement settle) { Settlement() = std::move(settle); }

bool SettleDocument(const std::string& protocol, const rt::Date& date) {
  return !Settlement() || Settlement()(protocol, date);
}

}  // namespace duedates
