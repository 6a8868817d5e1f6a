// The rules of the other-movements list (MOVIALTRI) that read the document
// headers, without widgets: the movements (A "X") in view by tab, subject
// or document group, and the searches.
//
// Contract:
// - A tab is a record filter on CAUSALE that combines with the scope of
//   the subject or group view; the group view shows every document of the
//   group, whatever its A, except those whose A is "S", on every tab.
// - Searches look among all the other movements that pass the tab filter,
//   whatever the subject or group view; the next FILTRA restores the view.
#ifndef ZUBO_DOCUMENTS_LISTS_MOVIALTRI_LOGIC_H_
#define ZUBO_DOCUMENTS_LISTS_MOVIALTRI_LOGIC_H_

#include <string>
#include <string_view>

#include "documents/lists/movimenti_logic.h"
#include "platform/db/dbserver.h"

namespace documents::lists {

enum class OtherTab { kAll = 0, kReceived = 1, kEmitted = 2, kOther = 3 };

// True when a movement of `causale` belongs on `tab`.
bool OnOtherTab(OtherTab tab, std::string_view causale);
// Sets the server filter of a tab (none for kAll).
void ApplyOtherTab(db::DbServer& table, OtherTab tab);
// Sets the filter of the group view: A other than "S".
void ApplyGroupFilter(db::DbServer& table);

// Order and scope of the view under the filter text.
ListScope OtherScope(std::string_view cfiltsog);

// The group view's toggle: as ToggleRelated of the document list, without
// the other-movement case.
bool ToggleOtherRelated(FilterState& state, std::string_view identiprot);

// CNUMDOC, CNOME and CCAUSALE searches: order, the scope "X", the seek;
// not found leaves the table at the last record. True when found.
enum class OtherSearch { kNumber, kName, kCausale };
bool SearchOther(db::DbServer& table, OtherSearch field, std::string_view typed);

}  // namespace documents::lists

#endif  // ZUBO_DOCUMENTS_LISTS_MOVIALTRI_LOGIC_H_
