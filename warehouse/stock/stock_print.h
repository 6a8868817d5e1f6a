// GIACENZA:STAMPA without its window: the stock report by supplier or by
// goods category (the stock items' totals, straight from ITEMS) or by site
// (each item's per-site quantities, gathered into S_GIACS), narrowed to one
// supplier, category or site.
//
// Contract:
// - By site, an item with positive stock gives a row per site row that
//   passes the filter, and its stock not recorded per site (all of it for an
//   untracked item) is a row of the main site when all sites are printed.
// - S_GIACS must be had alone; when it cannot, its open check has told the
//   user and nothing is drawn.
// - Only a file drawn by this print is printed or opened.
#ifndef ZUBO_WAREHOUSE_STOCK_STOCK_PRINT_H_
#define ZUBO_WAREHOUSE_STOCK_STOCK_PRINT_H_

#include <string>

#include "warehouse/stock/report_frame.h"

namespace warehouse {

enum class StockOrder { kSupplier, kCategory, kSite };

struct StockRequest {
  StockOrder order = StockOrder::kSupplier;
  std::string supplier;       // beginning of the supplier's name; "" for all
  std::string category;       // beginning of the category code; "" for all
  bool allCategories = false;  // the all-categories entry was chosen
  std::string site;           // the site's name; "" for all
};

// True when the report was drawn and handed to the printer or viewer.
bool PrintStock(const ReportEnv& env, const StockRequest& request, bool preview);

}  // namespace warehouse

#endif  // ZUBO_WAREHOUSE_STOCK_STOCK_PRINT_H_
