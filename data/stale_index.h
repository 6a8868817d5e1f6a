// The repair of an index that a writer left half updated (it died between
// a record and its keys): the engine opens such a table with status
// StaleIndex, and the table services repair it before anyone uses the
// table: from the journal the writer left, at once; without one (a copy of
// the table's files, a tag found damaged) every tag is rebuilt, under the
// exclusive-operation flag and with the progress window.
#ifndef ZUBO_DATA_STALE_INDEX_H_
#define ZUBO_DATA_STALE_INDEX_H_

#include <string_view>

#include "data/progwin.h"
#include "platform/db/dbserver.h"

namespace data {

// Repairs the open table's indexes when they are stale: from the dead
// writer's journal when it has one, else by rebuilding every tag, which
// takes the exclusive-operation flag "2" (a refusal has told the user who
// holds it, and leaves the table stale) and releases it after; a flag whose
// holder is no longer at work (a repair killed halfway) is cleared first,
// one a holder at work keeps is never overtaken. A table open
// shared is rebuilt through an object of its own (read-only opens
// included); one open exclusively through itself. The progress window is
// the program's (PROGWIN::Show). True when the table's indexes are sound
// afterwards.
bool RebuildStaleIndex(db::DbServer& table, std::string_view fileName);

}  // namespace data

#endif  // ZUBO_DATA_STALE_INDEX_H_
