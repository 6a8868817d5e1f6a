// PRAGES: the printed summary of the balances dialog ("PrAgeS.pdf"): the
// open due dates of a period for one side and optionally one subject, their
// total, and the balances of the chosen account and of the liquid accounts
// now and at the end of the period.
#ifndef ZUBO_DUEDATES_REPORTS_PRAGES_H_
#define ZUBO_DUEDATES_REPORTS_PRAGES_H_

#include <string>

#include "duedates/reports/due_report.h"
#include "pdf/mdpdf.h"
#include "platform/db/dbserver.h"

namespace duedates::reports {

enum class Side { kReceivable = 1, kBoth = 2, kPayable = 3 };

// What the balances dialog hands to the report.
struct SummaryParams {
  std::string periodEnd;     // the end of the period written out in full
  std::string accountText;   // description of the chosen account
  std::string subject;       // as stored (blank-padded); empty for every subject
  Side side = Side::kBoth;
  double totalDue = 0;       // receivables added, payables subtracted
  std::string accountCode;
  std::string accountName;
  double accountNow = 0;     // debit positive, credit negative
  double accountAtDue = 0;
  std::string groupName;
  double liquidNow = 0;
};

class PRAGES : public pdf::MDPDF {
 public:
  explicit PRAGES(DueReportEnv env);

  // Draws the table's records from the current one to its end; true when the
  // file was written.
  bool STPDF(const std::string& file, db::DbServer& todo, const SummaryParams& params);

  void HEADER(bool explicitCall) override;
  void Footer() override;

 private:
  void BalancePair(double value);

  DueReportEnv env_;
  SummaryParams params_;
};

}  // namespace duedates::reports

#endif  // ZUBO_DUEDATES_REPORTS_PRAGES_H_
