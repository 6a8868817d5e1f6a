// What an automatic creation run needs of the rest of the document store:
// the protocol check, the stock sign of a causale, the re-pricing for a new
// VAT regime, the running totals of a new document and its final save, and
// the stock effect of its lines. DefaultAutoDocServices() wires the real
// ones; tests hand in their own.
#ifndef ZUBO_DOCUMENTS_AUTODOC_AUTODOC_SERVICES_H_
#define ZUBO_DOCUMENTS_AUTODOC_AUTODOC_SERVICES_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "data/datatable.h"

namespace documents {

// What the finish of a new document hands to its save.
struct FinishRequest {
  uint32_t recno = 0;        // the new header
  std::string destination;   // the running destination
  bool printNow = false;     // print mode 1
  char side = ' ';
  char kind = ' ';
  bool laterMonth = false;   // a sales invoice dated in a later month than its first source
  bool deferred = false;     // made from DDT or movements (not from orders alone)
};

struct AutoDocServices {
  // Brings the protocol counter level with the stored headers; false (the
  // user told) when it could not.
  std::function<bool(data::DataTable& headers)> testprot;
  // 1 load, 2 unload, 0 none for a side and kind letter.
  std::function<int(char side, char kind)> setcasca;
  // Re-codes the lines in scope for the subject's new VAT code; the new VAT
  // total, nullopt when it could not.
  std::function<std::optional<double>(std::string_view subject, std::string_view vatCode, data::DataTable& lines,
                                      char side)>
      rivam;
  // The running totals of the new document: restarted, then one call per line
  // written (the line table on it).
  std::function<void()> startTotals;
  std::function<void(data::DataTable& lines, char side)> addLine;
  // Writes the totals and the closing fields of the new header (the header
  // table on it); false when it could not.
  std::function<bool(data::DataTable& headers, const FinishRequest& request)> savedoc;

  // The missing services, by name; empty when the run can go.
  std::string Missing() const;
};

// The services of the document store.
AutoDocServices DefaultAutoDocServices();

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_AUTODOC_AUTODOC_SERVICES_H_
