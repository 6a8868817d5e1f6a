// The totals of a product's flat list (DIST), as the "Riepilogo" page shows
// them and the list print carries them: at last cost and at average cost (a
// row without an average cost counts at its last cost), summed over the
// rows as stored and rounded nowhere; and the components that have no cost
// at all, which make the product's cost check count 0.
#ifndef ZUBO_PRODUCTION_CORE_FLAT_TOTALS_H_
#define ZUBO_PRODUCTION_CORE_FLAT_TOTALS_H_

#include <string>
#include <string_view>
#include <vector>

namespace production {

struct FlatTotals {
  double last = 0;
  double average = 0;
  std::vector<std::string> withoutCost;  // component codes, trimmed, in list order
};

// Zero totals when the list cannot be opened or holds no row of `code`.
FlatTotals FlatListTotals(std::string_view code);

}  // namespace production

#endif  // ZUBO_PRODUCTION_CORE_FLAT_TOTALS_H_
