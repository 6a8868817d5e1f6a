// Whether the journal entry a document or payment header carries lies
// inside the books printed definitively: the journal book, or the VAT
// register of the entry's type, printed up to a date on or after the
// entry's. Such an entry no longer changes or goes, nor does what it
// records of its document.
#ifndef ZUBO_DOCUMENTS_LINES_ENTRY_PRINT_H_
#define ZUBO_DOCUMENTS_LINES_ENTRY_PRINT_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/datatable.h"
#include "platform/rt/date.h"
#include "settings/book_hold.h"

namespace documents {

// The date of the definitive print that holds the entry of `header`'s
// current record; empty when the record has no entry or its entry is not
// yet printed.
rt::Date EntryPrintedOn(const data::DataTable& header);

// What a payment road says when the payment's entry, printed definitively
// on `printed`, keeps it as it is.
std::string PrintedPaymentMessage(const rt::Date& printed);

// What a document's journal entry records of it, as its header stores
// them: the subject, the dates, the number and the amounts.
struct EntryFigures {
  std::string name;
  rt::Date dataProt;
  rt::Date dataDoc;
  std::string numDoc;
  double amount = 0;
  double vat = 0;
  double discount = 0;
};
EntryFigures EntryFiguresOf(const data::DataTable& header);
// Equal to the cent, texts without trailing blanks.
bool SameEntryFigures(const EntryFigures& a, const EntryFigures& b);

// What the document form says of a document whose entry was printed
// definitively on `printed`: when it opens, and when a save would change
// what the entry records.
std::string PrintedEntryOpeningText(const rt::Date& printed);
std::string PrintedEntrySaveRefusal(const rt::Date& printed);

// The debit total of the stored entry of `header`'s current record (its
// lines in the header's folder); nullopt when the lines cannot be read.
std::optional<double> EntryDebitTotal(const data::DataTable& header);

// The stored entry of `header`'s current record follows its payment's
// amount from `before` to `after`: each of its lines that posts `before`
// posts `after` instead, in the header's folder, under the lines' locks.
// Only an entry as a payment's proposal makes it follows: every line posts
// `before` or nothing, its debits and credits each add up to `before`, no
// VAT. False, nothing written, for any other (changed by hand), when a
// line is held elsewhere or cannot be written, or when a definitive print of
// its books runs past the wait or has taken its day (settings::BookHold).
bool FollowEntryAmount(const data::DataTable& header, double before, double after);

// The lines of the stored entry of a header's current record (in the
// header's folder), each held under its record lock from construction to
// destruction, so that they take the date their header takes: an entry's
// header and its lines never stand on two dates. The entry's books are held
// as an entry's save holds them (settings::BookHold), so that no definitive
// print records its span meanwhile; refused when a print recorded meanwhile
// took the entry's day or `to`, the day it is to take.
class HeldEntryLines {
 public:
  explicit HeldEntryLines(const data::DataTable& header, const rt::Date& to = {});
  ~HeldEntryLines();
  HeldEntryLines(const HeldEntryLines&) = delete;
  HeldEntryLines& operator=(const HeldEntryLines&) = delete;

  // Whether every line is held; when not, none is, and `Refusal` says who
  // holds the line refused.
  bool Held() const { return held_; }
  const std::string& Refusal() const { return refusal_; }
  // Every line takes the registration date `date`; false when one cannot
  // be written.
  bool Date(const rt::Date& date);

 private:
  std::optional<settings::BookHold> books_;
  std::unique_ptr<data::DataTable> lines_;
  std::vector<uint32_t> records_;
  bool held_ = false;
  std::string refusal_;
};

// What the clerk is told when a document or a payment changed and its
// stored entry, which holds `entryTotal` (nullopt: its lines could not be
// read), was left as it is: the entry is named by its date, reason and
// amount.
std::string EntryKeptNotice(const data::DataTable& header, const std::optional<double>& entryTotal,
                            double documentTotal);

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_LINES_ENTRY_PRINT_H_
