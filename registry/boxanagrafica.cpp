/*
 * Builds the name lists for the subject pickers from the registry table. The callers' letters
 * become a mode and an option; the mode gives the table's kind tag, and both together decide which
 * fixed entries come first. The list function then walks the selected kind and appends one name
 * per record. Each call opens its own table object, so calls share no cursor. The account pairs
 * come from a separate walk over the registry.
 */
#include "registry/boxanagrafica.h"

#include "base/setdiz.h"
#include "platform/rt/text.h"
#include "registry/anagrafi.h"

namespace registry {
namespace {

const char* TagOf(PickerMode mode) {
  switch (mode) {
    case PickerMode::kCustomers: return "CLIENTI";
    case PickerMode::kSuppliers: return "FORNITORI";
    case PickerMode::kSites: return "SEDI";
    case PickerMode::kAgents: return "AGEN";
    case PickerMode::kCarriers: return "VETT";
    case PickerMode::kAll: return "";
  }
  return "";
}

// Carriers get their two entries whatever the option, so theirs is also the one non-empty list
// under kAccounts.
std::vector<std::string> Leading(PickerMode mode, PickerOption option) {
  switch (mode) {
    case PickerMode::kSuppliers:
      if (option == PickerOption::kLeading) return {AllSuppliersEntry()};
      break;
    case PickerMode::kAgents:
      if (option == PickerOption::kLeading) return {std::string(kAllAgentsEntry)};
      break;
    case PickerMode::kCarriers:
      return {std::string(kConsigneeEntry), std::string(kSenderEntry)};
    case PickerMode::kAll:
      if (option == PickerOption::kNoSubject) return {std::string(kNoSubjectEntry)};
      break;
    default:
      break;
  }
  return {};
}

}  // namespace

PickerMode PickerModeOf(std::string_view letter) {
  if (letter == "V") return PickerMode::kCustomers;
  if (letter == "A") return PickerMode::kSuppliers;
  if (letter == "I") return PickerMode::kSites;
  if (letter == "R") return PickerMode::kAgents;
  if (letter == "Y") return PickerMode::kCarriers;
  return PickerMode::kAll;
}

PickerOption PickerOptionOf(std::string_view letter) {
  if (letter == "I") return PickerOption::kLeading;
  if (letter == "A") return PickerOption::kOthers;
  if (letter == "C") return PickerOption::kNoSubject;
  if (letter == "T") return PickerOption::kNoSites;
  if (letter == "E") return PickerOption::kAccounts;
  return PickerOption::kNone;
}

std::string AllSuppliersEntry() { return " ----  " + shell::Term(48) + " ----"; }

std::vector<std::string> BOXANAGRAFICA(PickerMode mode, PickerOption option) {
  // Must come before Leading and TagOf, which both read the mode: "V" with "T" lists suppliers and
  // agents too, not customers alone.
  if (option == PickerOption::kNoSites) mode = PickerMode::kAll;
  std::vector<std::string> out = Leading(mode, option);
  if (option == PickerOption::kAccounts) return out;
  ANAGRAFI table({}, true, true);
  // On failure the fixed entries still come back, so an empty table and an unopened one look alike
  // to the caller.
  if (!table.IsOpen() || !table.SelectKind(TagOf(mode))) return out;
  for (; !table.Eof(); table.Skip(1)) {
    if (option == PickerOption::kNoSites && table.T4() == "X") continue;
    out.push_back(table.NOME());
  }
  if (option == PickerOption::kOthers && table.SelectKind("ALTRI")) {
    for (; !table.Eof(); table.Skip(1)) out.push_back(table.NOME());
  }
  return out;
}

std::vector<std::string> BOXANAGRAFICA(std::string_view mode, std::string_view option) {
  return BOXANAGRAFICA(PickerModeOf(mode), PickerOptionOf(option));
}

std::vector<SubjectAccount> BOXANAGRAFICAE() {
  std::vector<SubjectAccount> out;
  ANAGRAFI table({}, true, true);
  if (!table.IsOpen() || !table.SelectKind("")) return out;
  for (; !table.Eof(); table.Skip(1)) {
    // The blank test is part of each condition: a record with T1 and T2 both "X" but a blank
    // PDCCLI falls through to its PDCFOR pair.
    if (table.T1() == "X" && !rt::AllTrim(table.PDCCLI()).empty()) {
      out.push_back({table.NOME(), table.PDCCLI()});
    } else if (table.T2() == "X" && !rt::AllTrim(table.PDCFOR()).empty()) {
      out.push_back({table.NOME(), table.PDCFOR()});
    }
  }
  return out;
}

}  // namespace registry
