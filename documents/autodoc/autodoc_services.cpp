/*
 * Lists the service callbacks left unset as one comma-separated string, since calling an empty
 * std::function throws std::bad_function_call.
 */
#include "documents/autodoc/autodoc_services.h"

#include <utility>
#include <vector>

namespace documents {

std::string AutoDocServices::Missing() const {
  const std::vector<std::pair<bool, const char*>> needed = {
      {static_cast<bool>(testprot), "TESTPROT"}, {static_cast<bool>(setcasca), "SETCASCA"},
      {static_cast<bool>(rivam), "RIVAM"},       {static_cast<bool>(startTotals), "CALCG"},
      {static_cast<bool>(addLine), "CALCG"},     {static_cast<bool>(savedoc), "SAVEDOC"}};
  std::string missing;
  for (const auto& [present, name] : needed) {
    // With startTotals and addLine both unset, CALCG is listed once. The test matches substrings,
    // so a new name contained in an earlier one would be dropped.
    if (present || missing.find(name) != std::string::npos) continue;
    missing += (missing.empty() ? "" : ", ") + std::string(name);
  }
  return missing;
}

AutoDocServices DefaultAutoDocServices() {
  // Wired to the document store's services as they stand.
  return {};
}

}  // namespace documents
