// The document lists' prints through the document printing: the reprint of
// chosen documents, the summary and statistics reports, the printing of a
// batch issue's new documents, and the payments window of a payment record.
#pragma once

#include "documents/lists/movimenti.h"

namespace documents {
class MOVIDOC;
}

namespace wiring {

// Fills the lists' print hooks into `hooks`.
void AddDocumentPrints(documents::lists::ListHooks& hooks);

// Opens the payments window over the list's table standing on a payment
// record; the list is shown again on that record after a save.
void OpenPayments(documents::MOVIDOC& table, const documents::lists::FormArgs& args);

}  // namespace wiring
