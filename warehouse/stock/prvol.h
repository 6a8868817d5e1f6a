// The movement volumes reports over S_STAT1, read by field position from
// where the table stands to its end, grouped on the given levels with a
// subtotal per group and a grand total when two or more outermost groups
// were printed:
// - PRVOLT ("PrVolT.pdf", landscape): purchases, sales and their balance
//   per item;
// - PRVOL ("PrVol.pdf", portrait): one side, quantity and value per item.
#ifndef ZUBO_WAREHOUSE_STOCK_PRVOL_H_
#define ZUBO_WAREHOUSE_STOCK_PRVOL_H_

#include <string>
#include <vector>

#include "platform/db/dbserver.h"
#include "warehouse/stock/report_frame.h"

namespace warehouse {

class PRVOLT : public WarehouseReport {
 public:
  explicit PRVOLT(ReportEnv env) : WarehouseReport(std::move(env), "L") {}
  // `columns`: code, description, quantity and value bought, quantity and
  // value sold. `period`: first and last day as text.
  bool STPDF(const std::string& file, const std::string& title, db::DbServer& table, const std::vector<int>& columns,
             const std::vector<int>& groups, const std::vector<std::string>& period);

 protected:
  void HEADER(bool first) override;
};

class PRVOL : public WarehouseReport {
 public:
  explicit PRVOL(ReportEnv env) : WarehouseReport(std::move(env)) {}
  // `columns`: code, description, quantity, value. `period`: first and last
  // day as text and the heading of the value column.
  bool STPDF(const std::string& file, const std::string& title, db::DbServer& table, const std::vector<int>& columns,
             const std::vector<int>& groups, const std::vector<std::string>& period);

 protected:
  void HEADER(bool first) override;

 private:
  std::string valueHeading_;
};

}  // namespace warehouse

#endif  // ZUBO_WAREHOUSE_STOCK_PRVOL_H_
