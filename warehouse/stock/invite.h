// The two writers of the stock recomputation, called once per item and
// phase with the item table and the site table already open and file-locked
// by the caller (no lock is taken here):
// - INVITE writes what was collected for an item into its ITEMS record,
//   creating the record when the code is missing.
// - INVSEDI adds an item's previous-year closing rows (QSEDEAP) to its site
//   list and adds the list to the item's QTASEDE rows.
// - INVCORR applies one counter-sale line to the item it stands on.
#ifndef ZUBO_WAREHOUSE_STOCK_INVITE_H_
#define ZUBO_WAREHOUSE_STOCK_INVITE_H_

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rt/date.h"

namespace items {
class ITEMS;
}

namespace warehouse {

class QTASEDE;
class QSEDEAP;

// What the recomputation collects for one item.
struct ItemTotals {
  double stock = 0;           // GIACENZA
  double value = 0;           // VALORE
  double ordered = 0;         // QTA_ORD
  double committed = 0;       // QTA_PRE
  double purchasedQty = 0;    // QTA_ACQ
  double purchasedTotal = 0;  // TOT_ACQ
  double lastCost = 0;        // COSTO_ULT
  double soldQty = 0;         // QTA_VEND
  double soldTotal = 0;       // TOT_VEND
  rt::Date lastPurchase;      // ULT_ACQ
  std::string lastPurchaseDoc;  // NDOC_A
  rt::Date lastSale;          // ULT_VEND
  double lastPrice = 0;       // VEND_ULT
  std::string lastSaleDoc;    // NDOC_V
  std::string supplier;       // FORN_PRE, written only when empty
  std::string kind;           // TIPO of an item created for the code
};

// (site name without trailing blanks, quantity); the main site is "".
using SiteList = std::vector<std::pair<std::string, double>>;

// Adds `qty` to the pair of `site` (trailing blanks ignored), appending it
// when missing.
void AddToSite(SiteList& list, std::string_view site, double qty);

// A service or processing step ("P") keeps no stock: its VALOR_M is the
// cost typed on its card, which the recomputation leaves as it stands.
bool CostOnCard(std::string_view kind);

// Journal mode (`takings` false) writes every total, the averages and the
// last-document fields; takings mode lowers GIACENZA and VALORE by the
// item's summed takings and adds their sold quantity and net amount to
// QTA_VEND and TOT_VEND. Only kinds "I" and "B" keep a stock quantity; the
// VALOR_M of a kind whose cost is on its card (CostOnCard) is not written. The
// table must stand in order CODICE; it is left on the item. A created code
// is appended to `missing`. False when the engine refused a write.
bool INVITE(items::ITEMS& items, std::string_view code, const ItemTotals& totals, std::vector<std::string>& missing,
            bool takings);

// Merges the item's QSEDEAP rows (when `opening` is given) into `list`; an
// item without rows there was untracked when the year began, so its opening
// stock `untrackedOpening` (the opening-stock document's quantity) lies at
// the opening document's site `openingSite` (the main site while it is
// blank; the old main site's name once the main site was renamed). Then adds every pair to QTASEDE whose site is in
// `registered` (trimmed names), and the main site's when `registered` is not
// empty. The quantity of the other sites' pairs is added to `dropped`.
// False when the engine refused a write.
bool INVSEDI(QTASEDE& sites, QSEDEAP* opening, std::string_view code, SiteList& list,
             const std::set<std::string>& registered, SiteList& dropped, double untrackedOpening = 0,
             std::string_view openingSite = {});

// One counter-sale line on the item `items` stands on: a stock item ("I")
// loses `qty` and `stockValue` from GIACENZA and VALORE and gains `qty` and
// `saleValue` in QTA_VEND and TOT_VEND, with the averages recomputed (a
// result of 0 empties the value and the average); any other kind keeps its
// stock and totals. A sale dated after ULT_VEND becomes the last sale
// ("Corrispettivi", the date, `unitPrice`) whatever the kind. Commits the
// record; false when the engine refused a write.
bool INVCORR(items::ITEMS& items, double qty, double stockValue, double saleValue, const rt::Date& saleDate,
             double unitPrice);

}  // namespace warehouse

#endif  // ZUBO_WAREHOUSE_STOCK_INVITE_H_
