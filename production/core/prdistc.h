// PRDISTC: the component list report of a product's bill of materials
// ("PrDistC.pdf"): every row of its flat list with the quantity per unit of
// the product, the presumed (last) and average unit costs and the stock,
// under a page header with the title, and the list reports' footer.
//
// Contract:
// - Draws from the flat list's current record to its end (the caller
//   scopes it to one product); the file is written whole or not at all
//   (an older one is removed first).
// - The job orders' form of the report (presumed beside effective costs) is
//   not drawn here.
#ifndef ZUBO_PRODUCTION_CORE_PRDISTC_H_
#define ZUBO_PRODUCTION_CORE_PRDISTC_H_

#include <string>

#include "data/datatable.h"
#include "pdf/mdpdf.h"
#include "platform/rt/date.h"
#include "registry/registry_report.h"

namespace production {

// The report's fonts, logo, dealer footer and date: the registry reports' own.
using ReportEnv = registry::ReportEnv;

class PRDISTC : public pdf::MDPDF {
 public:
  explicit PRDISTC(ReportEnv env);
  // True when `file` was written.
  bool STPDF(const std::string& file, data::DataTable& flat, const std::string& title);

  void HEADER(bool explicitCall) override;
  void Footer() override;

 private:
  void Row(data::DataTable& flat);

  ReportEnv env_;
  std::string title_;
};

}  // namespace production

#endif  // ZUBO_PRODUCTION_CORE_PRDISTC_H_
