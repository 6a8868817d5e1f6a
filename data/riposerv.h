// RIPOSERV: saves the position of a table (record, order, scopes, filter)
// and suspends its notifications, so that a routine can search a table that
// a window is showing; restoring puts all of it back and resumes the
// notifications. Save and restore are paired on the same table.
//
// The restore gives back exactly what was saved: both scopes of the saved
// order as they were and the saved filter, an empty one included (a filter
// set by the search does not survive it).
#ifndef ZUBO_DATA_RIPOSERV_H_
#define ZUBO_DATA_RIPOSERV_H_

#include <cstdint>
#include <string>

#include "platform/db/db_state.h"
#include "platform/db/dbserver.h"

namespace data {

struct SavedPosition {
  uint32_t recno = 0;   // 0 when the table stood at its end
  int order = 0;        // number of the controlling order, 0 for none
  db::Value topScope;   // nil when none
  std::string filter;   // filter text, empty when none
  db::DbState state;    // everything the restore puts back
};

// Save: suspends notifications and returns the position.
SavedPosition RIPOSERV(db::DbServer& table);

// Restore: puts the position back and resumes notifications.
void RIPOSERV(db::DbServer& table, const SavedPosition& saved);

// The record whose key in `order` equals `value` (trailing blanks ignored),
// other than the current record unless `always`; 0 when there is none. The
// table's position is saved and restored around the search.
uint32_t CHECKDUPSTRING(db::DbServer& table, std::string_view order, std::string_view value,
                        bool always);

}  // namespace data

#endif  // ZUBO_DATA_RIPOSERV_H_
