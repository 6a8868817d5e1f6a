// MOVIPAGA: the invoices, credit notes and payments of one party (one side)
// with the invoiced and paid totals and the balance; a payment's date and
// amount can be corrected. Opened by the document list on a payment record;
// it works on the list's own table object and leaves it on that record.
//
// Contract:
// - The list's notifications are suspended while the window walks the
//   table and resumed when it closes; the table's order and scope are given
//   back on closing, saved or not.
// - Save writes the payment date into DATAPROT only (with its stored
//   entry's lines): DATADOC of a payment keeps the date of the document it
//   pays (SavePayment). A save refused
//   because the payment or a document it pays is held elsewhere leaves the
//   window as the clerk typed it; one refused because the payment changed
//   meanwhile shows it as it now stands. The window closes otherwise.
// - The balance is what the party owes: its invoices less its credit notes
//   and its payments in every year the data folder holds, an invoice of one
//   year being paid in the next; the list and the two totals are the
//   year's. A document counts for what falls due of it (DueTotalOf): under
//   split payment its total less the VAT the public body pays the State.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/dbserver.h"
#include "platform/rt/date.h"

class QLabel;
class QLineEdit;
class QTreeWidget;

namespace documents {

class MOVIDOC;

struct PaymentRow {
  std::string numprot;
  std::string label;
  rt::Date date;
  double invoiced = 0;
  double paid = 0;
  bool payment = false;
  std::string sortKey;
};

struct PaymentView {
  std::string party;
  // Sorted by year of protocol and number; each other year of the data
  // folder holding the party's documents is one row ("Anno 2024", no
  // protocol) with that year's totals.
  std::vector<PaymentRow> rows;
  double invoiced = 0;  // of every row
  double paid = 0;      // of every row
  double balance = 0;   // invoiced less paid
};

// The rows of `party` on `side` ("V" or "A"), walking `docs` in order "NOME"
// scoped to the party; the table is left on the record it stood on, with
// its order and scope as they were.
PaymentView BuildPaymentView(MOVIDOC& docs, const std::string& side, const std::string& party);

// The payment as the window read it: what a save finds stored is compared
// with it.
struct PaymentSeen {
  rt::Date date;
  double amount = 0;
  // What the other payments of the documents it pays came to (OtherPayments);
  // nullopt: not read, nothing compared.
  std::optional<double> others{};
};

// What the payments of the documents the payment `numprot` pays come to,
// that payment left out, as they stand now; nullopt when it is not found.
// `docs` is left as it was.
std::optional<double> OtherPayments(MOVIDOC& docs, const std::string& numprot);

enum class PaymentSave { kSaved, kLocked, kFailed, kPrinted, kRefused, kNotSaved, kHeld, kChanged };
// Writes the payment `numprot`: DATAPROT and IMPORTO. An empty date is today.
// A payment this program left unsettled (payment_note.h) is completed
// first. The payment is read again under its lock (5 s; held elsewhere,
// kLocked, the clerk told who holds it): changed or deleted since the
// window read it (`seen`), nothing is written and the clerk is told what
// changed (kChanged). The other payments of the documents it pays found
// changed since the window read them (`seen.others`) are named and the
// clerk asked whether to save all the same (No the default: kNotSaved,
// nothing written); changed again before the documents are held, nothing is
// written and the clerk is told (kChanged).
// A payment whose journal entry is printed definitively keeps the date (its
// entry's date) and the amount its printed entry holds: a change is refused
// (kPrinted, the print's date in `printed`) and nothing is written. A date
// moved into a later year that is made is refused (kRefused) before
// anything is asked or written, the clerk told to record the payment in
// that year from its document: a payment and its journal entry live whole
// in the payment's year, which a re-dated record here cannot move to. Any
// other date moved outside the working year is written only on the clerk's
// Yes (PaymentYearConfirmed, No the default; kRefused, the clerk told).
// A date outside the year holding the payment is judged the same way at
// every save, retyped or not.
// A payment without a stored entry, saved while entries are proposed, is
// written only with a registration date its registers still take for the
// entry offered after it (accounts/payment_entry_date.h: the first day
// after a definitive print that reaches its date, on the clerk's Yes; the
// year's nearest day for a date outside it, on the clerk's Yes), set
// in `entryDate`; on No, or with its year printed to the end, kRefused and
// nothing written. A payment whose entry is stored and whose date changes
// is checked the same way against the register of its entry, whatever the
// proposal's setting: the payment record (its entry's header) and the
// entry's lines take the agreed registration date together, the lines held
// first (held elsewhere, kLocked, the clerk told who holds them: nothing
// written), while the documents it pays are settled on the typed day.
// A payment changed is followed, as a correction on the document is, by the
// invoice or credit note it pays, in whichever year that stands (and, for a
// credit note's refund, the invoice of its group): its state and its due
// dates in every year (SettleInvoice, the payment named as the one typed on
// the document; one at the bank only after the clerk's Yes). Their due
// dates in every year (duedates::SettlementHold), then each of them under
// its record lock, are held before anything is written (one held by
// another workstation, kHeld, the clerk told which and who holds it:
// nothing written) and noted (payment_note.h; kNotSaved, told, when a note cannot
// be written: nothing written) until it is settled.
PaymentSave SavePayment(MOVIDOC& docs, const std::string& numprot, const PaymentSeen& seen, rt::Date date,
                        double amount, rt::Date* printed = nullptr, rt::Date* entryDate = nullptr);

// The journal entry offered after a saved payment when automatic entries
// are on; the program installs it (the journal's entry form). `follow`: the
// payment's stored entry proposed again with the new amount, its saving
// replacing the stored lines.
using PaymentEntryProposal =
    std::function<void(QWidget* owner, MOVIDOC& docs, const rt::Date& date, double amount, bool follow)>;
void SetPaymentEntryProposal(PaymentEntryProposal proposal);

// After a payment saved from `before` to `amount` (`docs` on its record): a
// payment without a stored entry, or whose amount stayed, has its entry
// offered as ever (automatic entries on); a stored entry still as its
// proposal made it (FollowEntryAmount) takes the new amount on disk first
// and is proposed again with it, so that leaving the proposal keeps the
// books with the payment. Any other, or any with automatic entries off, is
// left as it is and the clerk told, naming it; one that still adds up to
// the former amount is proposed again all the same.
void OfferPaymentEntry(QWidget* owner, MOVIDOC& docs, const rt::Date& date, double amount, double before);

class MOVIPAGA : public QDialog {
  Q_OBJECT

 public:
  // `docs` stands on the payment record; `filtra` re-applies the list's
  // order and scope after a save.
  MOVIPAGA(MOVIDOC& docs, const std::string& side, std::function<void()> filtra, QWidget* parent = nullptr);
  ~MOVIPAGA() override;

  QTreeWidget* List() const { return list_; }
  QLineEdit* CDATADOC() const { return date_; }
  QLineEdit* CPAGA() const { return paid_; }
  QLineEdit* CTOTFATT() const { return totInvoiced_; }
  QLineEdit* CTOTPAG() const { return totPaid_; }
  QLineEdit* CSALDO() const { return balance_; }
  QLineEdit* CTPAG() const { return terms_; }
  const PaymentView& View() const { return view_; }

  void accept() override;
  void reject() override;

 private:
  void Focus(int row);
  void Fill(const std::string& edited);
  void Restore();

  MOVIDOC& docs_;
  std::string side_;
  std::string party_;
  std::function<void()> filtra_;
  db::DbState saved_;
  uint32_t returnRecord_ = 0;
  PaymentView view_;
  int current_ = -1;
  std::optional<double> othersSeen_;  // of the current payment, as read with it
  bool restored_ = false;
  QTreeWidget* list_;
  QLineEdit* number_;
  QLineEdit* date_;
  QLineEdit* invoiced_;
  QLineEdit* paid_;
  QLineEdit* totInvoiced_;
  QLineEdit* totPaid_;
  QLineEdit* balance_;
  QLineEdit* terms_;
};

}  // namespace documents
