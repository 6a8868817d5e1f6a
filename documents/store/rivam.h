// RIVAM: gives every line of a document the VAT code that applies to its
// subject now and returns the document's new VAT total, for a document whose
// subject's VAT regime changed since it was made.
//
// Contract:
// - `lines` is scoped to one document's lines (GIORMAG); it is walked from
//   its top to its end in its current order and committed. The caller holds
//   the lines' locks; RIVAM takes none and shows nothing.
// - A line without item code takes `vatCode`. A line whose item is found in
//   `items` (order "CODICE") takes the code FCOSTO proposes for `subject` and
//   `side`. A line whose item is missing keeps its own code and rate.
// - The lines' amounts go to their rates' groups as CALCG classifies them;
//   the result is the VAT of the groups (VatOfGroups: each rate's VAT to the
//   cent), the VAT the form stores for the same lines.
// - `onRate`, when given, hears each line's record number and rate, so that
//   a form can bring its rows in step.
#ifndef ZUBO_DOCUMENTS_STORE_RIVAM_H_
#define ZUBO_DOCUMENTS_STORE_RIVAM_H_

#include <cstdint>
#include <functional>
#include <string_view>

#include "data/datatable.h"
#include "items/core/items.h"

namespace documents {

using RateHeard = std::function<void(uint32_t recno, double rate)>;

double RIVAM(std::string_view subject, std::string_view vatCode, data::DataTable& lines, items::ITEMS& items,
             std::string_view side, const RateHeard& onRate = {});

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_STORE_RIVAM_H_
