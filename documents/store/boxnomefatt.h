// BOXNOMEFATT: the distinct subjects of the documents a list shows, for the
// subject box of the batch dialogs and the invoice summary reports.
//
// Contract:
// - Walks `headers` from the top in its current order and scope; the names
//   (NOME as stored) keep the order in which they are first met.
// - Mode 0: every document, the list headed by kAllSubjects. Mode 1: open
//   documents only (STATO "R"), headed by kAllSubjects. Mode 2: open
//   documents only, no heading.
// - The table is left without filter (any filter it had is dropped: each
//   caller sets its own afterwards), on the record it stood on, and its
//   observers are not told of the walk.
#ifndef ZUBO_DOCUMENTS_STORE_BOXNOMEFATT_H_
#define ZUBO_DOCUMENTS_STORE_BOXNOMEFATT_H_

#include <string>
#include <vector>

#include "platform/db/dbserver.h"

namespace documents {

inline constexpr char kAllSubjects[] = "  ---   TUTTI   ---";

std::vector<std::string> BOXNOMEFATT(db::DbServer& headers, int mode);

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_STORE_BOXNOMEFATT_H_
