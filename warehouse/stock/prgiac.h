// PRGIAC: the stock report "Giacenza Magazzino" ("PrGiac.pdf"): one line
// per item (or item and site) of a source read by field position from where
// it stands to its end, grouped on up to three levels with a subtotal per
// group and a grand total when more than one outermost group was printed;
// under each item, when the per-site table is given, its site quantities.
#ifndef ZUBO_WAREHOUSE_STOCK_PRGIAC_H_
#define ZUBO_WAREHOUSE_STOCK_PRGIAC_H_

#include <array>
#include <string>
#include <vector>

#include "platform/db/dbserver.h"
#include "warehouse/stock/report_frame.h"

namespace warehouse {

class QTASEDE;

class PRGIAC : public WarehouseReport {
 public:
  explicit PRGIAC(ReportEnv env) : WarehouseReport(std::move(env)) {}

  // `columns`: positions of code, description, quantity, unit value and
  // total value; `groups`: one to three positions, outermost first.
  // `sites`: the item's rows at each position of the source, or null.
  bool STPDF(const std::string& file, const std::string& title, db::DbServer& source,
             const std::array<int, 5>& columns, const std::vector<int>& groups, QTASEDE* sites);

 protected:
  void HEADER(bool force) override;

 private:
  struct Level {
    std::string key;
    bool changed = false;
    double qty = 0;
    double value = 0;
  };
  void Subtotal(const Level& level);
};

}  // namespace warehouse

#endif  // ZUBO_WAREHOUSE_STOCK_PRGIAC_H_
