// What the job-order item picker COMMITE offers and adds, without widgets:
// the entries of a job order by kind, the tabs a document kind shows, and the
// row a composition-row entry adds to the document.
#ifndef ZUBO_PRODUCTION_CORE_COMMITE_LOGIC_H_
#define ZUBO_PRODUCTION_CORE_COMMITE_LOGIC_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace production {

// One entry of the picker: kind digit (1 composition row, 2 product or
// sub-assembly, 3 material, 4 processing step), code, description.
struct CommiteEntry {
  int digit = 0;
  std::string code;
  std::string descr;
  friend bool operator==(const CommiteEntry&, const CommiteEntry&) = default;
};

std::vector<CommiteEntry> CommiteEntries(std::string_view nprot);

// The tabs (entry digits, in order) a document of causale `causale` shows,
// and the one it opens on.
struct CommiteTabs {
  std::vector<int> digits;
  int first = 1;
};
CommiteTabs TabsFor(std::string_view causale);

// The free row a composition-row entry adds: its description begins with
// the row number.
struct CompositionLine {
  std::string descr;
  std::string unit;
  double price = 0;
  std::string discount;
  std::string vatCode;
  double vatRate = 0;
};
// Nullopt (the user told) when the row no longer exists.
std::optional<CompositionLine> CompositionLineOf(std::string_view nprot, std::string_view comp);

}  // namespace production

#endif  // ZUBO_PRODUCTION_CORE_COMMITE_LOGIC_H_
