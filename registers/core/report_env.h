// What the register and balance reports share: the run's values they print
// (font tables, footer logo, dealer line, credit line, company, working year,
// today) and the amount and date texts of their cells.
#ifndef ZUBO_REGISTERS_CORE_REPORT_ENV_H_
#define ZUBO_REGISTERS_CORE_REPORT_ENV_H_

#include <string>

#include "pdf/mdpdf.h"
#include "platform/rt/date.h"

namespace registers {

struct ReportEnv {
  std::string fontFolder;     // the ".ftb" width tables, ending "/"
  std::string logo;           // path of the footer logo "kvx.jdz"
  std::string dealerFooter;   // the dealer's footer line of the portrait reports
  std::string programFolder;  // where the report files go, ending "/"
  std::string companyName;
  std::string companyVat;
  std::string workingYear;    // four digits
  rt::Date today;

  // The values of the run.
  static ReportEnv FromRun();
};

// The credit line of the landscape registers' footer.
inline constexpr const char* kCreditLine = "zubo+   -   gestione aziendale";

// Amounts with "." between thousands and "," before two decimals; a zero
// prints empty unless `showZero` ("0,00").
std::string Amount(double value, bool showZero = false);
// "dd/mm/yy"; the empty date prints empty.
std::string DateText(const rt::Date& date);

// The page footer of the portrait reports (statement, balances, balance
// sheet, cost centres).
void PortraitFooter(pdf::MDPDF& pdf, const ReportEnv& env);

}  // namespace registers

#endif  // ZUBO_REGISTERS_CORE_REPORT_ENV_H_
