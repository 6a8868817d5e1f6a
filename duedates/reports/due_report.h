// What the due-date reports and the bank-receipt list share: the run's
// values they print (font tables, footer logo, dealer line, working date,
// company name) and their page footer.
#ifndef ZUBO_DUEDATES_REPORTS_DUE_REPORT_H_
#define ZUBO_DUEDATES_REPORTS_DUE_REPORT_H_

#include <string>

#include "pdf/mdpdf.h"
#include "platform/rt/date.h"

namespace duedates::reports {

struct DueReportEnv {
  std::string fontFolder;    // the ".ftb" width tables, ending "/"
  std::string logo;          // path of the footer logo "kvx.jdz"
  std::string dealerFooter;  // the dealer's footer line
  rt::Date today;            // the working date
  std::string companyName;
  std::string programFolder;  // where the report files go, ending "/"

  // The values of the run: the logo of the program folder, or the one that
  // ships beside the program when the program folder has none.
  static DueReportEnv FromRun();
};

// The page footer: the rule at 285 mm, the logo and the dealer line centred
// on the page, "Data: <working date>     -     Pag. <n>" at the right.
void DueFooter(pdf::MDPDF& pdf, const DueReportEnv& env);

}  // namespace duedates::reports

#endif  // ZUBO_DUEDATES_REPORTS_DUE_REPORT_H_
