// The cost variation and under-stock prints of the stock items (kind "I"),
// straight from their running figures, by preferred supplier or by goods
// category and type:
// - PRULTACQ ("PrUltAcq.pdf"): quantity purchased, average and last cost, a
//   "+" or "-" when the last cost is above or below the average, the date of
//   the last purchase;
// - PRSOTS ("PrSotS.pdf"): the items whose stock is at or below a minimum
//   above 0, with the quantity missing to reach it.
#ifndef ZUBO_WAREHOUSE_STOCK_COSTESOTTO_LOGIC_H_
#define ZUBO_WAREHOUSE_STOCK_COSTESOTTO_LOGIC_H_

#include <string>
#include <vector>

#include "warehouse/stock/report_frame.h"

namespace items {
class ITEMS;
}

namespace warehouse {

enum class CostMode { kCosts, kUnderStock };
enum class ItemSort { kSupplier, kCategory };

// "+" when `last` is above `average`, "-" when below, "" when equal.
std::string PIUMENO(double average, double last);

class PRULTACQ : public WarehouseReport {
 public:
  explicit PRULTACQ(ReportEnv env) : WarehouseReport(std::move(env)) {}
  bool STPDF(const std::string& file, const std::string& title, items::ITEMS& items, const std::vector<int>& groups);

 protected:
  void HEADER(bool force) override;
};

class PRSOTS : public WarehouseReport {
 public:
  explicit PRSOTS(ReportEnv env) : WarehouseReport(std::move(env)) {}
  bool STPDF(const std::string& file, const std::string& title, items::ITEMS& items, const std::vector<int>& groups);

 protected:
  void HEADER(bool force) override;
};

// COSTESOTTO:STAMPA. True when the report was drawn and delivered.
bool PrintCostReport(const ReportEnv& env, CostMode mode, ItemSort sort, bool preview);

}  // namespace warehouse

#endif  // ZUBO_WAREHOUSE_STOCK_COSTESOTTO_LOGIC_H_
