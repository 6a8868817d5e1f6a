// A document's payments over the years.
//
// A payment is a MOVIDOC record of its own (causale "P" + side + kind) in the
// documents of the year it was received, carrying its document's group
// (IDENTIPROT), number and date. Each year numbers its protocols from 1, so
// the group alone would give this year's document the payments of last
// year's document of the same protocol.
//
// Contract:
// - A document's payments are the records of its own year and of each later
//   year with a folder whose causale is its own payments' ("P" + its side
//   and kind), that carry its group, its number and its date; year by year,
//   in group order. An invoice and its credit note share a group and may
//   share a number and a date: neither counts the other's payments.
// - Payments written before they carried the number and the date (a due date
//   of an earlier year's document settled in a later year's agenda: the due
//   date's protocol as group, no number, no date) are never a document's of
//   their own year. In a later year such a payment, of the document's side
//   and kind under its protocol, is the document's when it is the one
//   document of that protocol, side and kind in the earlier years whose due
//   dates that year's agenda holds. When several are, or none, it cannot be
//   told: it counts for none of them and comes back in `untold` to each, for
//   the clerk to be told (UntoldText).
#ifndef ZUBO_DOCUMENTS_LINES_DOCUMENT_PAYMENTS_H_
#define ZUBO_DOCUMENTS_LINES_DOCUMENT_PAYMENTS_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/rt/date.h"

namespace documents {

class MOVIDOC;

// What names a document's payments.
struct PaidDocument {
  std::string year;      // whose documents hold it; "": the working year
  std::string numprot;   // NUMPROT
  std::string group;     // IDENTIPROT, or NUMPROT when it has none
  std::string number;    // NUMDOC
  rt::Date date;         // DATADOC
  std::string causale;   // "P" + side + kind: its own payments' causale
};
// The document `headers` stands on, in the year of the folder it was opened in.
PaidDocument PaidDocumentOf(const MOVIDOC& headers);

struct PaymentRecord {
  std::string year;
  uint32_t recno = 0;
  std::string causale;
  double amount = 0;  // as stored
  rt::Date date;      // DATAPROT, the payment's date
  std::string protocol{};  // NUMPROT: with the year, names the record
};

struct DocumentPayments {
  std::vector<PaymentRecord> counted;
  std::vector<PaymentRecord> untold;
};
// A document's payments, of every year from its own on, in the order they
// were recorded (year by year, each year's in record order).
DocumentPayments PaymentsOf(const PaidDocument& doc);

// The payments of `undated`, a document stored without a date, take
// `date`, the date it is given now, so that they stay its own: in its own
// year those of its group, side and kind that carry its number (any date
// they carry stood in for the missing one), in the later years those that
// carry its number and no date. "" when all did, else which did not.
std::string DateUndatedPayments(const PaidDocument& undated, const rt::Date& date);

// The payments of a document (PaymentsOf counts them), every year's, held
// for as long as the object lives (or until Release) while its number or
// date changes, so that no other workstation reads or writes one between the
// document's header and its payments. All or none: a payment another
// workstation keeps past the wait (5 s each) is named by Lock, and no lock
// is kept.
class DocumentPaymentsHold {
 public:
  explicit DocumentPaymentsHold(PaidDocument doc);
  ~DocumentPaymentsHold();
  DocumentPaymentsHold(const DocumentPaymentsHold&) = delete;
  DocumentPaymentsHold& operator=(const DocumentPaymentsHold&) = delete;

  // "" when every payment is held, else the words naming the one another
  // workstation keeps ("Il pagamento del 10/01/25 (€ 20,00) del documento,
  // nei documenti dell'anno 2025, è utilizzato da un altro operatore", its
  // holder named when known).
  std::string Lock();
  MOVIDOC& TableOf(const std::string& year);
  void Release();

 private:
  PaidDocument doc_;
  std::vector<std::pair<std::string, std::unique_ptr<MOVIDOC>>> tables_;
};

// The payments of `doc` (PaymentsOf counts them) take `number`, the number
// the document is given now in place of `doc.number`, so that they stay its
// own: written through `held`, which holds them until its end. "" when all
// did, else which did not.
std::string RenumberPayments(const PaidDocument& doc, const std::string& number, DocumentPaymentsHold& held);

// The payments of `doc` (PaymentsOf counts them) take `date`, the date the
// document is given now in place of `doc.date`, so that they stay its own:
// written through `held`, which holds them until its end. "" when all did,
// else which did not.
std::string RedatePayments(const PaidDocument& doc, const rt::Date& date, DocumentPaymentsHold& held);

// The message that names the payments no document can be told to own.
std::string UntoldText(const PaidDocument& doc, const std::vector<PaymentRecord>& untold);

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_LINES_DOCUMENT_PAYMENTS_H_
