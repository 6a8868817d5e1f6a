/*
 * Walks one product's DIST rows through its own table object, adding cost times quantity.
 */
#include "production/core/flat_totals.h"

#include "plant/dist.h"
#include "production/core/node_id.h"

namespace production {

FlatTotals FlatListTotals(std::string_view code) {
  FlatTotals t;
  plant::DIST flat({}, true, true);
  if (!flat.IsOpen() || !flat.SetOrder("CODICE")) return t;
  ScopeTo(flat, RootCode(code));
  for (flat.GoTop(); !flat.Eof(); flat.Skip()) {
    t.last += flat.COSTO_ULT() * flat.QTA();
    // Quantity 3 with last cost 4 and no average cost adds 12 to both sums.
    t.average += (flat.COSTO_MED() > 0 ? flat.COSTO_MED() : flat.COSTO_ULT()) * flat.QTA();
    if (flat.COSTO_ULT() <= 0 && flat.COSTO_MED() <= 0) t.withoutCost.push_back(rt::AllTrim(flat.COMPON()));
  }
  return t;
}

}  // namespace production
