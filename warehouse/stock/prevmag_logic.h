// PREVMAG:STAMPA without its dialog: the open order lines of the items with
// something ordered or reserved, gathered into S_STAT2, and the forecast by
// category (PRPREVM, "PrPrevM.pdf": per item its lines, stock, ordered and
// reserved totals and projected stock) or by customer or supplier
// (PRPREVCF, "PrPrevCF.pdf": per subject its lines and totals).
//
// Contract:
// - A line is open when its mark is "O". It counts as ordered from a
//   supplier when its order is a purchase order (letter 2 of the causale
//   "A"), else as reserved by a customer; a line whose order is gone is
//   judged by its purchase cost.
// - The unit cost of ordered lines is hidden from operators with rights
//   "V", the price of reserved lines from those with rights "A".
// - S_STAT2 must be had alone; when it cannot, the user is told and nothing
//   is drawn.
#ifndef ZUBO_WAREHOUSE_STOCK_PREVMAG_LOGIC_H_
#define ZUBO_WAREHOUSE_STOCK_PREVMAG_LOGIC_H_

#include <string>
#include <vector>

#include "platform/db/dbserver.h"
#include "warehouse/stock/report_frame.h"

namespace warehouse {

class S_STAT2;

enum class ForecastBy { kCategory, kCustomer, kSupplier };

struct ForecastRequest {
  ForecastBy by = ForecastBy::kCategory;
  std::string filter;  // the category, customer or supplier; "" for all
  std::string rights;  // the operator's rights letter
};

void FillForecast(S_STAT2& table, const ForecastRequest& r);

class PRPREVM : public WarehouseReport {
 public:
  explicit PRPREVM(ReportEnv env) : WarehouseReport(std::move(env)) {}
  bool STPDF(const std::string& file, const std::string& title, db::DbServer& table, const std::vector<int>& columns,
             const std::vector<int>& groups);

 protected:
  void HEADER(bool first) override;
};

class PRPREVCF : public WarehouseReport {
 public:
  explicit PRPREVCF(ReportEnv env) : WarehouseReport(std::move(env)) {}
  bool STPDF(const std::string& file, const std::string& title, db::DbServer& table, const std::vector<int>& columns,
             const std::vector<int>& groups, const std::string& label);

 protected:
  void HEADER(bool first) override;

 private:
  std::string label_;
};

// The whole print. True when the report was drawn and delivered.
bool PrintForecast(const ReportEnv& env, const ForecastRequest& r, bool preview);

}  // namespace warehouse

#endif  // ZUBO_WAREHOUSE_STOCK_PREVMAG_LOGIC_H_
