// The rules of the registry window ANAGRAFICA that touch its table: the
// tabs and their views, the quick searches, and the deletion of a subject
// with its yearly totals and contacts.
//
// Contract of the deletion (ELIMINA):
// - Nothing happens without a current subject (the quick search may leave
//   the table past its end): a blank name never scopes anything.
// - A subject named by any document header (MOVIDOC) is not deleted.
// - After the confirmation the subject's record and every yearly-total and
//   contact row of it are locked before anything is deleted; when one lock
//   cannot be had, the user is told the subject is in use and nothing is
//   deleted. The rows go first and the subject last, so no failure leaves
//   rows without their subject.
#ifndef ZUBO_REGISTRY_ANAGRAFICA_LOGIC_H_
#define ZUBO_REGISTRY_ANAGRAFICA_LOGIC_H_

#include <array>
#include <string>
#include <string_view>

#include "registry/anagrafi.h"

namespace registry {

// The letter of the registry tab a window or form works for.
enum class Kind { kCustomers, kSuppliers, kCarriers, kSites, kOthers, kAll };

char KindLetter(Kind kind);  // "C", "F", "V", "S", "A", "T"
Kind KindOf(std::string_view letter);

// One tab of the registry window, left to right.
struct TabView {
  Kind kind;
  int term;          // caption: row of the term dictionary
  const char* tag;   // order; its scope is "X" to "X" unless it is NOME
  bool vatSearch;    // the VAT-number box is usable
};
inline constexpr std::array<TabView, 6> kTabs{{
    {Kind::kCustomers, 33, "CLIENTI", true},
    {Kind::kSuppliers, 35, "FORNITORI", true},
    {Kind::kCarriers, 39, "VETT", true},
    {Kind::kSites, 41, "SEDI", false},
    {Kind::kOthers, 43, "ALTRI", true},
    {Kind::kAll, 44, "NOME", true},
}};
int TabIndex(Kind kind);

// FILTRA on the table: the tab's order and scope, at its first subject.
void ApplyTab(ANAGRAFI& table, Kind kind);

// The quick search by name: in the tab's order ("X" + text) or, on "Tutti",
// in order NOME. By VAT number: order PIVA over all subjects. A text that
// begins no key leaves the table past its end.
bool SeekName(ANAGRAFI& table, Kind kind, std::string_view text);
bool SeekVat(ANAGRAFI& table, std::string_view text);

enum class DeleteOutcome { kDeleted, kNoSubject, kHasMovements, kCancelled, kInUse, kFailed };

// ELIMINA on the current subject; shows its own messages.
DeleteOutcome DeleteSubject(ANAGRAFI& table, Kind kind);

}  // namespace registry

#endif  // ZUBO_REGISTRY_ANAGRAFICA_LOGIC_H_
