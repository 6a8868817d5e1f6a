// PRDISTC_COMM: the component list of a job order ("PrDistC.pdf" of its
// summary): every part with its presumed and effective quantity and cost,
// then the two totals as the summary shows them and their difference.
//
// Contract:
// - Draws from the flat list's current record to its end (the caller scopes
//   it to one job order); the file is written whole or not at all.
// - The totals are printed as the texts given, so the print repeats what
//   the summary shows; the difference is effective less presumed.
#ifndef ZUBO_PRODUCTION_CORE_PRDISTC_COMM_H_
#define ZUBO_PRODUCTION_CORE_PRDISTC_COMM_H_

#include <string>

#include "production/core/prdistc.h"

namespace production {

class PRDISTC_COMM : public PRDISTC {
 public:
  explicit PRDISTC_COMM(ReportEnv env);
  // `standard` and `effective`: the summary's totals as it shows them and
  // as numbers, for the difference.
  bool STPDF(const std::string& file, data::DataTable& flat, const std::string& title, const std::string& standardText,
             const std::string& effectiveText, double standard, double effective);

  void HEADER(bool explicitCall) override;

 private:
  void Row(data::DataTable& flat);

  std::string title_;
};

}  // namespace production

#endif  // ZUBO_PRODUCTION_CORE_PRDISTC_COMM_H_
