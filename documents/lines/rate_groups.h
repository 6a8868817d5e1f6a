// The taxable amount of each VAT code of a stored document (with its rate),
// summed from its lines by the rule that stored them (pricing::LineAmount),
// as the invoice's summary groups them: for what must split a document's
// figures after it was saved, its due dates and its e-invoice's payment
// schedule under a document discount.
#ifndef ZUBO_DOCUMENTS_LINES_RATE_GROUPS_H_
#define ZUBO_DOCUMENTS_LINES_RATE_GROUPS_H_

#include <string_view>
#include <vector>

#include "documents/store/calcg.h"

namespace documents {

// Read from a lines table of its own (the caller's tables never move); codes
// in the order they first appear; lines marked not to be valued (NO_V "X")
// left out, as the print leaves them. Empty when the causale has no lines.
std::vector<VatGroup> RateGroups(std::string_view causale, std::string_view protocol);

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_LINES_RATE_GROUPS_H_
