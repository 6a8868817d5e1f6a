// The correction of a document's last payment, typed again on its payment
// box: its amount replaced, its date kept.
//
// Contract: the payment is corrected in the year whose documents hold it,
// whatever the desk's working year, as that year's own (year_scope.h): its
// record, its lock and its note, the print of its entry, the bank's
// receipts that name it. Every guard holds there: an entry printed
// definitively refuses the correction in words; the bank's questions are
// asked before and what the bank collected is read again under the
// payment's lock; a payment in use is told. Refused, nothing is written.
// Its stored entry, not printed, follows the new amount on disk while the
// payment is held, so that the books never keep the former one whatever
// the clerk then does with the proposal: when entries are proposed
// (`proposed`) and the entry is still as its proposal made it. One changed
// by hand, or any with the proposals off, is left as it is and the clerk
// told, naming it, as the payments window does.
#ifndef ZUBO_DOCUMENTS_ROWS_PAYMENT_CORRECTION_H_
#define ZUBO_DOCUMENTS_ROWS_PAYMENT_CORRECTION_H_

#include <cstdint>
#include <optional>
#include <string>

namespace documents {

// The payment to correct: the year whose documents hold it and its record.
struct StoredPayment {
  std::string year;
  uint32_t recno = 0;
};

// Sets the payment's amount to `amount` (as stored: negative for a credit
// note's). Its protocol as stored; nullopt, the clerk told, when nothing
// was written.
std::optional<std::string> CorrectStoredPayment(const StoredPayment& payment, double amount, bool proposed);

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_ROWS_PAYMENT_CORRECTION_H_
