// PRDISTC: the component list report ("PrDistC.pdf"). For a product, every
// row of its flat list with the quantity per unit of the product, the
// presumed (last) and average unit costs and the stock. For a job order
// (landscape), every part with its presumed quantity, unit cost and total
// beside the effective quantity, unit cost and total charged to the order,
// a "+"/"-" marker for each rise or fall, and the presumed and effective
// totals with their difference at the end.
//
// Contract:
// - Draws from the table's current record to its end (the caller scopes it
//   to one product's flat list or one job order's parts); the file is
//   written whole or not at all (an older one is removed first).
// - The job order's totals are taken as numbers: the difference line is
//   worked out from them, never from their printed text.
#ifndef ZUBO_PRODUCTION_CORE_PRDISTC_H_
#define ZUBO_PRODUCTION_CORE_PRDISTC_H_

#include <functional>
#include <string>

#include "data/datatable.h"
#include "production/core/bom_report.h"

namespace production {

class PRDISTC : public BomReport {
 public:
  // `jobOrder`: the job order's form, on a landscape page.
  explicit PRDISTC(ReportEnv env, bool jobOrder = false);
  // A product's flat list. True when `file` was written.
  bool STPDF(const std::string& file, data::DataTable& flat, const std::string& title);
  // A job order's parts (COMMPA) with the order's presumed total (the sum
  // of QTA x COSTO_ULT) and effective total (the sum of COSTOE).
  bool STPDF(const std::string& file, data::DataTable& parts, const std::string& title, double presumed,
             double effective);

  void HEADER(bool explicitCall) override;

 private:
  bool Run(const std::string& file, data::DataTable& table, const std::string& title,
           const std::function<void()>& closing);
  void Row(data::DataTable& flat);
  void JobRow(data::DataTable& parts);
  void Totals(double presumed, double effective);

  bool jobOrder_;
};

}  // namespace production

#endif  // ZUBO_PRODUCTION_CORE_PRDISTC_H_
