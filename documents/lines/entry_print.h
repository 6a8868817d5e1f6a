// Whether the journal entry a document or payment header carries lies
// inside the books printed definitively: the journal book, or the VAT
// register of the entry's type, printed up to a date on or after the
// entry's. Such an entry no longer changes or goes, nor does what it
// records of its document.
#ifndef ZUBO_DOCUMENTS_LINES_ENTRY_PRINT_H_
#define ZUBO_DOCUMENTS_LINES_ENTRY_PRINT_H_

#include <string>

#include "data/datatable.h"
#include "platform/rt/date.h"

namespace documents {

// The date of the definitive print that holds the entry of `header`'s
// current record; empty when the record has no entry or its entry is not
// yet printed.
rt::Date EntryPrintedOn(const data::DataTable& header);

// What a payment road says when the payment's entry, printed definitively
// on `printed`, keeps it as it is.
std::string PrintedPaymentMessage(const rt::Date& printed);

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_LINES_ENTRY_PRINT_H_
