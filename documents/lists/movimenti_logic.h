// The rules of the purchase and sales document list (MOVIMENTI) that read
// the document headers, without widgets: which records a tab shows (order
// and scope on the list's own MOVIDOC object), the two filter toggles, the
// type-ahead searches, and the three computed columns of the browser.
//
// Contract:
// - A tab's view is an index scope: equal top and bottom values select the
//   keys that begin with that value. The Payments tab shows every payment
//   record of the side; with a filter it shows those of both sides.
// - A party filter holds the party's NOME exactly as stored (30 characters,
//   blanks included), so "ROSSI" never shows "ROSSI SPA"; a related filter
//   holds "=*" followed by the document group IDENTIPROT.
// - A search that finds nothing leaves the table on the last record of the
//   scope it searched.
#ifndef ZUBO_DOCUMENTS_LISTS_MOVIMENTI_LOGIC_H_
#define ZUBO_DOCUMENTS_LISTS_MOVIMENTI_LOGIC_H_

#include <string>
#include <string_view>

#include "platform/db/dbserver.h"

namespace documents::lists {

// The tabs, in the order of the tab strip.
enum class Tab { kOrders = 0, kDdt = 1, kInvoices = 2, kCreditNotes = 3, kPayments = 4 };

// The kind letter of a tab (CGENDOC): "O", "D", "F", "N"; empty for Payments.
std::string KindOf(Tab tab);
// The class letter of the records a tab shows (CTDOC): "P" Payments, else "B".
std::string ClassOf(Tab tab);
// The sales list shows fewer columns (no P.A.) on Orders, DDT and Payments.
bool CompactColumns(Tab tab);

// Order and scope of a view.
struct ListScope {
  std::string order;
  std::string top;
  std::string bottom;
  friend bool operator==(const ListScope&, const ListScope&) = default;
};

// The view of `tab` on side `side` ("A" or "V") under the filter `cfiltsog`.
ListScope ScopeFor(std::string_view side, Tab tab, std::string_view cfiltsog);
// Sets the order and scope of `table`; the position is the caller's.
void ApplyScope(db::DbServer& table, const ListScope& scope);
// Whether the view of `tab` (ScopeFor's) holds the record `record` stands
// on, deleted or not: a record of another kind or side is not on the page,
// though the table can be set on it by its number.
bool PageShows(const db::DbServer& record, std::string_view side, Tab tab, std::string_view cfiltsog);

// The filter state and the pictures of its two buttons.
struct FilterState {
  std::string cfiltsog;
  std::string partyPicture = "Uno";
  std::string relatedPicture = "UnoDoc";
  bool PartyActive() const { return !cfiltsog.empty() && cfiltsog.rfind("=*", 0) != 0; }
  bool RelatedActive() const { return cfiltsog.rfind("=*", 0) == 0; }
};

// UNO_TUTTI on the current record's NOME. False (nothing changed) when the
// name is blank; true when the list must be filtered again.
bool ToggleParty(FilterState& state, std::string_view nome);
// UNO_TUTTI_DOC on the current record. Shows its own warnings. True when the
// list must be filtered again.
bool ToggleRelated(FilterState& state, std::string_view identiprot, std::string_view a);
// A deletion switches any filter off.
void ClearFilter(FilterState& state);
// What a list's caption adds while the related-documents filter is on:
// " - Documenti correlati al protocollo 12"; empty otherwise.
std::string FilterCaption(const FilterState& state);

// The key searched for a typed document number: the text left-padded with
// blanks to 15 characters.
std::string NumberKey(std::string_view typed);
// Type-ahead search in CNUMDOC (`byName` false) or CNOME (`byName` true);
// sets the search order and scope and leaves the table on the record found
// or on the last of the scope. True when found.
bool SearchList(db::DbServer& table, std::string_view side, std::string_view ctdoc, std::string_view cgendoc,
                bool byName, std::string_view typed);

// Computed columns of the browser, from a record of MOVIDOC.
std::string N_DOC(const db::DbServer& record);
std::string VIEW_TO(const db::DbServer& record);
double CALC_IMPORTO(const db::DbServer& record);

}  // namespace documents::lists

#endif  // ZUBO_DOCUMENTS_LISTS_MOVIMENTI_LOGIC_H_
