// The documents and work sheets of a job order, without widgets: which
// document headers each sub-tab of the loads ("A") and unloads ("V") tabs
// lists, the figures of its rows and pages, how a document is opened or
// deleted from there, the purchase orders still to compile for the job
// order's short materials, and the removal of an empty work sheet.
//
// Contract:
// - A job order's documents are the headers whose COMPROT is its number
//   (stored padded to 20); ranges use the order "COMCDATA".
// - A document's figures are those its invoice states: the taxable amount
//   and VAT less the document's discount, per VAT code to the cent, as the
//   document lists show them. A row's total and the page's totals use the
//   same figures, so the page total is the sum of the rows' totals.
// - A work sheet is deleted only when it has no rows and its header could
//   be locked; otherwise the user is told and nothing changes.
#ifndef ZUBO_PRODUCTION_CORE_JOB_DOCS_H_
#define ZUBO_PRODUCTION_CORE_JOB_DOCS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "documents/lists/understock.h"
#include "platform/db/dbserver.h"

namespace production {

// Sub-tab kind letters: orders, transport documents and other movements,
// work sheets, invoices.
inline constexpr char kOrders = 'O';
inline constexpr char kTransport = 'D';
inline constexpr char kWorkSheets = 'S';
inline constexpr char kInvoices = 'F';

// The transport sub-tab of the loads tab: received DDTs, movements with a
// received DDT, loads that are not internal, internal unloads to the job
// order ("_IS"). Of the unloads tab, the deliveries: issued DDTs,
// movements with an issued DDT, unloads that are not internal.
bool PassesLoadFilter(std::string_view causale);
bool PassesUnloadFilter(std::string_view causale);

// Narrows `headers` (document headers) to the job order's documents of the
// sub-tab `kind` on the side `side` ('A' or 'V'), and stands on the first.
void ScopeJobDocuments(db::DbServer& headers, std::string_view comprot, char side, char kind);

struct DocFigures {
  double taxable = 0;
  double vat = 0;
  double Total() const;
};
// The figures of the document the headers stand on.
DocFigures DocumentFigures(const db::DbServer& headers);
// Summed over the scope; the table ends on the last record of the scope.
DocFigures PageFigures(db::DbServer& headers);

// The name column's caption: "Destinazione"/"Cliente" on sales, "Provenienza"
// /"Fornitore" on purchases; empty for any other side.
std::string NameCaption(char side, char kind);

// What the document form is opened with from a sub-tab.
struct DocOpening {
  std::string side;
  std::string kind;
  uint32_t recno = 0;  // 0 a new document
};
// A new document of the sub-tab (`current` false), or the one the headers
// stand on: another movement opens on its own side letter.
DocOpening OpeningOf(const db::DbServer& headers, char side, char kind, bool current);

// The rows of the purchase orders a job order's material parts still need:
// per part whose standard quantity exceeds what was charged, one row per
// line of a purchase order of its item, or one proposal for a new order.
std::vector<documents::lists::ProposalRow> JobOrderProposal(std::string_view comprot);

// Deletes the work sheet `sheets` stands on when it has no rows; true when
// deleted (the table then stands on its last record).
bool RemoveWorkSheet(db::DbServer& sheets, std::string_view comprot);

}  // namespace production

#endif  // ZUBO_PRODUCTION_CORE_JOB_DOCS_H_
