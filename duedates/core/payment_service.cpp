/*
 * Keeps three replaceable callbacks in function-local statics, each built on its first use, so
 * registration works from any static initialiser. Registering replaces the previous callback, and
 * registering an empty one unregisters it. Nothing here locks, so registration must not overlap a
 * call from another thread.
 */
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

std::optional<PaymentGroupState> PaymentGroup(const PaymentRequest& request) {
  if (!Query()) return std::nullopt;
  return Query()(request);
}

void SetDocumentSettlement(DocumentSettlement settle) { Settlement() = std::move(settle); }

bool SettleDocument(const DocumentRef& document, const rt::Date& date) {
  // The test comes first because calling an empty std::function throws std::bad_function_call.
  return !Settlement() || Settlement()(document, date);
}

}  // namespace duedates
