// The note a payment typed on an invoice or credit note, or a payment's
// deletion, leaves in the year folder of each document it settles
// ("pagamento<protocol>.jrn") from before its first write until the
// document's due dates are reconciled with it. A program stopped between
// the two (killed, or ended) would leave the payment standing (or gone)
// while every year's agenda still asks what it paid (or settles what it no
// longer pays) and the instalment it paid stays open, to be offered to the
// bank again: the note tells the next start what was under way.
//
// A note names the session at work (shell::SessionIdentity) and the
// document (year, protocol, number, date). One whose session is no longer
// alive (shell::SessionAlive) is completed by settling its document again
// from what covers it (SettleInvoice), then removed; one whose session is
// alive is work under way and is left. This program's own notes are work
// under way only while the work that wrote them (PaymentWork) runs: one it
// left behind (its settlement failed) is completed by its next repair, as
// any stopped program's. A note written outside any PaymentWork stays work
// under way while this program runs. The payment is never started when its
// note cannot be written.
#ifndef ZUBO_DOCUMENTS_LINES_PAYMENT_NOTE_H_
#define ZUBO_DOCUMENTS_LINES_PAYMENT_NOTE_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/rt/date.h"

namespace documents {

struct PaymentNote {
  std::string owner;     // the session at work
  std::string year;      // the document's year (four digits)
  std::string protocol;  // its NUMPROT
  std::string number;    // its NUMDOC
  rt::Date date;         // its DATADOC
  rt::Date paid;         // the payment's date, the settlement's
};

// The work of a payment on the documents it settles, from its first note
// until it returns: the notes it writes meanwhile are work under way for
// this program's repairs; whatever it leaves of them afterwards is for the
// next repair to complete. Works may nest: the outermost one's end counts.
class PaymentWork {
 public:
  PaymentWork();
  ~PaymentWork();
  PaymentWork(const PaymentWork&) = delete;
  PaymentWork& operator=(const PaymentWork&) = delete;
};

// Writes `note` whole under its document's name; false when it could not be written.
bool WritePaymentNote(const PaymentNote& note);

// Removes the note of the document `protocol` of `year`; true when none is left.
bool RemovePaymentNote(const std::string& year, const std::string& protocol);

// The whole notes left in the folders of the data folder's years.
std::vector<PaymentNote> PendingPaymentNotes();

struct PaymentRepair {
  std::vector<std::string> done;    // one line per document settled
  std::vector<std::string> failed;  // what could not be settled (its note stays)
};

// Settles the document of every note left by a session no longer alive and
// removes its note. A document another workstation holds is left for the
// next repair.
PaymentRepair RepairPendingPayments();

// The same at the start of the program, before a payment and before the
// Ri.Ba. selection: what was
// settled is told in an information box, what could not be in a warning;
// nothing when nothing was left.
void RepairPaymentsOnOpening();

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_LINES_PAYMENT_NOTE_H_
