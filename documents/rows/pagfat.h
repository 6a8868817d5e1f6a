// PAGFAT: the payment of a document, stored as a MOVIDOC record of its own
// (causale "P" + side + kind) in the group of the paid document; and the
// payment step of the document management command, which closes an invoice
// or credit note once its payments cover its total.
//
// Contract:
// - PAGFAT works on a MOVIDOC object of its own; the caller's table keeps
//   its order, scope and record. A credit note's amount is stored negative
//   (negated here, exactly once). A zero amount is refused with a message.
// - A payment goes into the working year's documents with the paid
//   document's group (its NUMPROT when it has none: the group its first
//   payment is given), number and date. The document's payments are found
//   that way in its own year and the later years (document_payments.h).
// - The document's payments are those of its own causale: an invoice and
//   its credit note of one group, number and date never see, count or
//   correct each other's.
// - A new payment dated in a later year that is made goes into that year's
//   documents, its protocol from that year's counter and its journal
//   proposal on that record, after the user's Yes; one dated outside the
//   working year otherwise is written only after the user's Yes to a
//   question whose default is No; on No nothing is written and the user is
//   told where it belongs (duedates/core/payment_year.h). A due date's
//   settlement (`instalment`) asks nothing here: the agenda asks before it
//   settles the due date, and a bank's return file is dated by the bank.
// - A new payment never takes a protocol under which its year's journal
//   already holds lines: they would join its entry.
// - When the document already has payments of any year (their sum is not
//   zero, whatever its sign), the user is told how many, their sum and the
//   last one (with its year when it is not the working year's) before
//   anything is written, and chooses between correcting that last one (its
//   amount replaced, its date kept, in the year whose documents hold it:
//   payment_correction.h) and adding a new one, No (add) being the default:
//   a Return never rewrites a stored receipt; a due date's settlement
//   (`instalment`) always adds its own, asking nothing: each instalment
//   settled is a payment of its own. A last payment whose journal entry is
//   printed definitively is not corrected: a Yes to the correction is told
//   so and writes nothing.
// - When an entry is to be proposed (`journal`), a payment whose entry
//   would be dated on or before the day its register is printed to in the
//   payment's year is written only after the clerk accepts the first day
//   after the print as the entry's registration date, which the payment
//   record (its entry's header) then carries, its entry saved or not, while
//   its document and due dates keep the payment's date; on No, or when the
//   print reaches the year's end, nothing is written
//   (accounts/payment_entry_date.h). A correction of a payment whose entry
//   is stored asks nothing of it: the entry, not printed, follows the new
//   amount before it is proposed (payment_correction.h). A correction's
//   entry is proposed on the corrected payment's own date, whatever date
//   the box holds: saving it never moves the payment.
// - Locks are tested: a payment record in use, or a counter that gives no
//   protocol, writes nothing; the user is told and the result is nullopt.
// - PayDocument locks the document header first, so a refusal writes
//   neither the payment nor the header. An invoice or credit note is settled
//   by SettleInvoice: closed when its payments (this one included) and its
//   credit notes cover its total, open again when a corrected payment no
//   longer does, its due dates following both ways (one the agenda settled
//   stays as the clerk left it while its own payment stands; one at the bank
//   is settled only after the clerk's yes). A credit note's refund settles
//   again the invoice whose due dates the credit note lowers: what it
//   refunded no longer pays that invoice. An order's down payment never
//   changes its state. The payment of an invoice or credit note is noted
//   (payment_note.h) before it is written and until its due dates follow
//   it; none is written when its note cannot be. Payments that stopped
//   programs left so are settled first.
#ifndef ZUBO_DOCUMENTS_ROWS_PAGFAT_H_
#define ZUBO_DOCUMENTS_ROWS_PAGFAT_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rt/date.h"

namespace documents {

class MOVIDOC;

struct Payment {
  std::string side;        // of the paid document: "V" or "A"
  std::string kind;        // its kind letter
  std::string nome;        // customer or supplier
  double amount = 0;       // paid, positive
  rt::Date date;           // payment date
  std::string numprot;     // NUMPROT of the paid document
  std::string identiprot;  // its IDENTIPROT (may be empty)
  std::string numdoc;      // its NUMDOC
  rt::Date datadoc;        // its DATADOC
  bool instalment = false; // a due date's settlement: always a new payment
  std::string year;        // the year whose documents hold it; "": the working year
  rt::Date entryDate{};    // the registration date already agreed for its entry; empty: the payment's date
};

struct PaymentResult {
  double registered = 0;  // the amount registered (negative for a credit note)
  double groupTotal = 0;  // the sum of the group's payments afterwards
  uint32_t recno = 0;     // the payment record
  std::string protocol;   // its NUMPROT
  bool corrected = false; // the last payment corrected, rather than one added
  std::string year;       // the year whose documents hold it
};

// Opens the proposed journal entry of the payment record `recno` (mode 0
// when it has no journal entry yet, 2 when it has one). Called only when the
// AutoC setting is on.
using JournalProposal = std::function<void(uint32_t recno, int mode, const rt::Date& date, double amount)>;

// The word that names a document kind: "ORDINE", "DDT", "FATTURA",
// "NOTA DI CREDITO"; "" for any other letter.
std::string DESCRDOC(std::string_view kind);

std::optional<PaymentResult> PAGFAT(const Payment& payment, const JournalProposal& journal = {});

// The payment step of the document management command for the document at
// `recno` of MOVIDOC. `header`: the form's header table, which may hold the
// document's lock already (null: a table of its own). True when the payment
// was registered.
bool PayDocument(uint32_t recno, double amount, const rt::Date& date, const JournalProposal& journal = {},
                 MOVIDOC* header = nullptr);

// The service the due dates call to pay a document (a payment of its own for
// each due date settled), the read of a payment group they call to tell
// whether a payment was written, and the settlement of an invoice by what
// covers it that follows a due date's payment (the one reconciliation of
// its due dates: the one settled keeps its own payment).
void RegisterPaymentService(const JournalProposal& journal = {});

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_ROWS_PAGFAT_H_
