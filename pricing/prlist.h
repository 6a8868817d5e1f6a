// PRLIST: the price list of the items as a PDF: title and date, column
// headings repeated on every page, group headings by preferred supplier and
// by goods category, one line per item (code, "[model] description", one
// list or all four) with its extended description below, and the footer of
// the reports (dealer line, logo, working date, page).
//
// Columns and group levels are given as field numbers of ITEMS: entries 1-3
// code, model, description; entries 4.. the prices (25-28 are LISTINO1-4).
// Only the four list fields are ever read as prices.
#ifndef ZUBO_PRICING_PRLIST_H_
#define ZUBO_PRICING_PRLIST_H_

#include <string>
#include <vector>

#include "items/core/items.h"
#include "pdf/mdpdf.h"
#include "registry/registry_report.h"

namespace pricing {

class PRLIST : public pdf::MDPDF {
 public:
  explicit PRLIST(registry::ReportEnv env);

  // Draws the report into `file` (an older file of that name is removed
  // first); true when the file was written. `all` false: only items with
  // stock or quantity on order.
  bool STPDF(const std::string& file, const std::string& title, items::ITEMS& items, const std::vector<int>& columns,
             const std::vector<int>& breaks, bool all);

  void Footer() override;
  void HEADER(bool explicitCall) override;

 private:
  registry::ReportEnv env_;
  int priceColumn_ = 0;
};

// The item counts in a list: every item, or only those in stock or on order.
bool Listed(const items::ITEMS& item, bool all);

}  // namespace pricing

#endif  // ZUBO_PRICING_PRLIST_H_
