// A definitive print never passes a document that is out of the books:
// while entries are proposed from the documents, an invoice or credit note
// of the print's span still without its entry would be shut out of its
// year's journal and VAT registers for good once its days are printed; so
// would a payment whose entry a proposal is making now.
#ifndef ZUBO_REGISTERS_CORE_WAITING_DOCUMENTS_H_
#define ZUBO_REGISTERS_CORE_WAITING_DOCUMENTS_H_

#include <string>

#include "platform/rt/date.h"
#include "registers/core/register_compile.h"

namespace registers {

// What the clerk is told when the definitive print of `reg` from `from` to
// `to` (registration dates) must not run: the documents of its span that
// wait for their entry, named one a line, a long list its first ones and
// how many more (the journal book counts every side's, a VAT register its
// own side's), and the payments of its span whose entry a proposal open on
// any workstation is making, with where it is open. "" when none waits.
std::string WaitingDocumentsRefusal(Register reg, const rt::Date& from, const rt::Date& to,
                                    const std::string& folder = {});

}  // namespace registers

#endif  // ZUBO_REGISTERS_CORE_WAITING_DOCUMENTS_H_
