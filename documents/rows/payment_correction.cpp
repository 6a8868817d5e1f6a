#include "documents/rows/payment_correction.h"

#include <cmath>

#include "base/msgbox.h"
#include "data/lockr.h"
#include "documents/lines/bank_collection.h"
#include "documents/lines/entry_print.h"
#include "documents/lines/year_scope.h"
#include "documents/store/movidoc.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "shell/guses.h"

namespace documents {

std::optional<std::string> CorrectStoredPayment(const StoredPayment& payment, double amount, bool proposed) {
  constexpr unsigned kHoldSeconds = 1;
  std::optional<PaymentChange> held;
  std::string protocol;
  std::string entryKept;
  {
    // The payment's year as the working year, not its tables alone: the
    // payment is named to the bank's receipts by its year.
    const YearScope in(payment.year);
    MOVIDOC t;
    if (!t.IsOpen()) return std::nullopt;  // the open check told the user
    if (!t.GoTo(payment.recno) || t.Eof()) {
      shell::ERROR("Non è stato possibile modificare il pagamento.");
      return std::nullopt;
    }
    // The payment's entry printed definitively keeps the amount it records.
    if (const rt::Date printed = EntryPrintedOn(t); !printed.IsEmpty()) {
      shell::WARNING(PrintedPaymentMessage(printed));
      return std::nullopt;
    }
    // Lowered or raised, it may be what the bank collected (bank_collection.h).
    if (!ConfirmPaymentChange(t, amount) || !t.GoTo(payment.recno)) return std::nullopt;
    if (!data::LOCKR(t, kHoldSeconds)) {
      shell::WARNING(data::InUseMessage("Il pagamento è utilizzato da un altro operatore.", t, payment.recno) +
                     "\rNon è possibile modificarlo.");
      return std::nullopt;
    }
    // Read again under the payment's lock: what the bank collected while
    // the clerk was asked is what follows the payment.
    held = PaymentLoweredUnderHold(t, amount);
    const double before = t.IMPORTO();
    const bool ok = held && t.IMPORTO(amount) && t.Commit();
    // The payment's entry follows while the payment is held: no entry form
    // can open it meanwhile.
    if (ok && !rt::AllTrim(t.PNOTA()).empty() && !rt::IsZero(std::fabs(amount) - std::fabs(before), 2) &&
        !(proposed && FollowEntryAmount(t, before, amount))) {
      entryKept = EntryKeptNotice(t, EntryDebitTotal(t), std::fabs(amount));
    }
    data::UNLOCKR(t);
    if (!held) return std::nullopt;
    if (!ok) {
      shell::ERROR("Non è stato possibile modificare il pagamento.");
      return std::nullopt;
    }
    protocol = t.NUMPROT();
  }
  if (!entryKept.empty()) shell::WARNING(entryKept);
  // Out of the payment's year tables: what the bank collected is written
  // in the years its receipts name, each through a scope of its own.
  FollowPaymentChange(held->receipts, held->bankPayment);
  return protocol;
}

}  // namespace documents
