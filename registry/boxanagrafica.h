// BOXANAGRAFICA: the picker lists of subject names by which the other
// windows choose a subject (documents, till, prices, stock, preferences ...).
// Names come back as stored: 30 characters with their trailing blanks.
//
// The mode and option letters of the callers are kept apart from the
// registry window's tab letters and the documents' side letters, which use
// the same letters for other things: PickerModeOf and PickerOptionOf read
// them.
#ifndef ZUBO_REGISTRY_BOXANAGRAFICA_H_
#define ZUBO_REGISTRY_BOXANAGRAFICA_H_

#include <string>
#include <string_view>
#include <vector>

namespace registry {

// "V" customers, "A" suppliers, "I" own sites, "R" agents, "Y" carriers;
// anything else all subjects.
enum class PickerMode { kCustomers, kSuppliers, kSites, kAgents, kCarriers, kAll };
// "I" the all-suppliers / all-agents entry first; "A" the other subjects
// after the kind; "C" the no-subject entry first (all subjects); "T" all
// subjects but the own sites, whatever the mode; "E" subject and
// sub-account pairs (BOXANAGRAFICAE).
enum class PickerOption { kNone, kLeading, kOthers, kNoSubject, kNoSites, kAccounts };

PickerMode PickerModeOf(std::string_view letter);
PickerOption PickerOptionOf(std::string_view letter);

// The leading entries of the lists.
std::string AllSuppliersEntry();  // " ----  Tutti i Fornitori ----" in the run's language
inline constexpr std::string_view kAllAgentsEntry = "---- Tutti -----";
inline constexpr std::string_view kConsigneeEntry = "   DESTINATARIO";
inline constexpr std::string_view kSenderEntry = "   MITTENTE";
inline constexpr std::string_view kNoSubjectEntry = "        -------------         ";

// The list of names. With kAccounts only the leading entries of the mode
// come back (the pairs are BOXANAGRAFICAE's).
std::vector<std::string> BOXANAGRAFICA(PickerMode mode, PickerOption option = PickerOption::kNone);
std::vector<std::string> BOXANAGRAFICA(std::string_view mode, std::string_view option);

// Option "E" over all subjects: per subject in name order at most one pair,
// {NOME, PDCCLI} for a customer with a customer sub-account, else {NOME,
// PDCFOR} for a supplier with a supplier sub-account.
struct SubjectAccount {
  std::string nome;
  std::string account;
  friend bool operator==(const SubjectAccount&, const SubjectAccount&) = default;
};
std::vector<SubjectAccount> BOXANAGRAFICAE();

}  // namespace registry

#endif  // ZUBO_REGISTRY_BOXANAGRAFICA_H_
