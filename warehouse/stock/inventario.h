// INVENTARIO: the stock recomputation. It rebuilds, for one business year,
// the running totals of every item (stock, value, ordered and committed
// quantities, purchase and sale statistics) and the per-site stock QTASEDE
// from the warehouse journal (GIORMAG with its MOVIDOC headers), the till's
// takings (VCORRISP) and the previous year's closing stock per site
// (QSEDEAP), in three phases under a progress window.
//
// Contract:
// - The item table is file-locked for the whole run; when it cannot be, the
//   user is told and nothing changes. QTASEDE is file-locked from its rebuild
//   to the end; when it cannot be, the totals are still rebuilt, QTASEDE is
//   left as it was and the user is told at the end.
// - A journal line counts when its last document's header (credit note,
//   invoice, DDT, other movement, order: the first protocol filled) is dated
//   in `year`; an open order line ("O") counts whatever its date (orders
//   carried into a new year keep theirs); takings all count. Tables are
//   those of the year folder.
// - Credit notes lower the purchase and sale statistics, as the row save
//   does. A stock line that is neither a load nor an unload by its causale
//   moves no stock; it is counted and reported.
// - Takings lower stock and value as the till booked them (a line archived
//   without a cost, at its net amount, moves no value) and count in the sold
//   quantity and total at their net amount, returns lowering them.
// - A service's or step's VALOR_M is the cost typed on its card: no phase
//   changes it (CostOnCard).
// - Per-site rows follow the rules of QTA4SEDE: only stock kinds ("I", "B")
//   have rows, rows at 0 are removed, and so is a main-site row left alone
//   (the item is then untracked, all its stock at the main site). Sites not
//   registered are not written; their quantity is reported.
// - An item-code conversion that left records in the old form is finished
//   first; while it cannot be, nothing is recomputed and the user is told.
// - Items the journal names but ITEMS lacks are created with the kind of
//   their line and completed from the previous year's ITEMS when it exists.
#ifndef ZUBO_WAREHOUSE_STOCK_INVENTARIO_H_
#define ZUBO_WAREHOUSE_STOCK_INVENTARIO_H_

#include <string>
#include <string_view>
#include <vector>

#include "warehouse/stock/invite.h"

namespace data {
class PROGWIN;
}

namespace warehouse {

struct InventarioOutcome {
  bool ran = false;         // false: the item table could not be locked
  bool sitesRebuilt = false;  // false: QTASEDE was busy and left as it was
  std::vector<std::string> created;  // codes created for the journal
  int unclassified = 0;     // stock lines neither load nor unload
  SiteList dropped;         // quantities of sites not registered
  bool writeFailed = false;  // the engine refused a write
};

// `year`: four digits; empty for the working year. `progress`: the window
// to drive (one of its own when null).
InventarioOutcome INVENTARIO(std::string_view year = {}, data::PROGWIN* progress = nullptr);

}  // namespace warehouse

#endif  // ZUBO_WAREHOUSE_STOCK_INVENTARIO_H_
