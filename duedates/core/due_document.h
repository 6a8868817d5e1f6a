// The document a due date belongs to, over the years.
//
// Each year numbers its protocols from 1, so a protocol alone names last
// year's document and this year's alike. A due date names its document by
// protocol (N_PROT), number (NDOC, in the form DueDateNumber gives it in the
// document's year) and date (DATADOC); a due date the new year's creation
// carried over, or one written into a later year's agenda, belongs to a
// document of an earlier year.
//
// Contract:
// - FindDueDocument looks in the working year's documents (MOVIDOC), then in
//   each earlier year with a folder, for the record of the due date's
//   protocol whose number and date are the due date's; a due date that
//   carries neither (written by hand before its document had them) names the
//   working year's document of its protocol, as it always did. A payment
//   record (it carries its document's number and date, and a later year may
//   give it the document's protocol) is never a due date's document; nor,
//   for a due date that carries a number or a date, is a document of another
//   side or kind than its causale says. A due date that carries a number or
//   a date names, when no such year holds it, the document of a later year
//   with a folder (a receipt of the new year read from the old year's desk).
//   nullopt when no year holds it.
// - SettleDueDocument settles the document found (SettleDocument); true when
//   there is none, nothing to settle.
#ifndef ZUBO_DUEDATES_CORE_DUE_DOCUMENT_H_
#define ZUBO_DUEDATES_CORE_DUE_DOCUMENT_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "duedates/core/payment_service.h"
#include "platform/db/dbserver.h"
#include "platform/rt/date.h"

namespace duedates {

// The folder of `year`'s tables: "" for the working year (each table's own
// rule), else the year's folder of the data folder.
std::string TablesFolderOf(const std::string& year);
// The year whose tables `folder` holds: the working year for its own folder
// (or ""), else the year of the list with that folder; the working year when
// none has it.
std::string YearOfFolder(std::string_view folder);
// `year` and each later year with a folder, consecutive, in order.
std::vector<std::string> YearsFrom(const std::string& year);
// `year` and each earlier year with a folder, consecutive, nearest first.
std::vector<std::string> YearsBackFrom(const std::string& year);

// Whether a due date's number (NDOC) of `causale` names the document number
// `number` (NUMDOC) of `year`: in the form its due dates are given
// (DueDateNumber), or as the number alone.
bool NumberNames(std::string_view dueNumber, std::string_view causale, std::string_view number,
                 const std::string& year);

// A document as its due dates name it.
struct DueDocumentKey {
  std::string protocol;  // N_PROT
  std::string number;    // NDOC
  rt::Date date;         // DATADOC
  std::string causale;   // the due date's CAUSALE: "P" + side + kind
};
// The key of the due date `todo` stands on.
DueDocumentKey DueDocumentKeyOf(const db::DbServer& todo);

std::optional<DocumentRef> FindDueDocument(const DueDocumentKey& due);
bool SettleDueDocument(const DueDocumentKey& due, const rt::Date& date);

}  // namespace duedates

#endif  // ZUBO_DUEDATES_CORE_DUE_DOCUMENT_H_
