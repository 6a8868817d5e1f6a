// PRRIBA: the printed list of a flow's bank receipts ("PrRiBa.pdf"): debtor
// (or creditor), VAT number, due date and amount, address and bank boxes,
// the total and, on the payable side, the debit authorisation block.
#ifndef ZUBO_RIBA_PRRIBA_H_
#define ZUBO_RIBA_PRRIBA_H_

#include <string>
#include <vector>

#include "duedates/reports/due_report.h"
#include "pdf/mdpdf.h"
#include "riba/cbi.h"

namespace riba {

struct PrribaSettings {
  bool paga = false;
  std::string bank;        // the bank description
  std::string mode = "P";  // "P", "R", "E"
};

class PRRIBA : public pdf::MDPDF {
 public:
  explicit PRRIBA(duedates::reports::DueReportEnv env);

  // True when the file was written.
  bool STPDF(const std::string& file, const std::vector<Receipt>& receipts, const PrribaSettings& settings);

  void HEADER(bool explicitCall) override;
  void Footer() override;

 private:
  duedates::reports::DueReportEnv env_;
  PrribaSettings settings_;
};

// The title of the list for a mode and side.
std::string PrribaTitle(const PrribaSettings& settings);

}  // namespace riba

#endif  // ZUBO_RIBA_PRRIBA_H_
