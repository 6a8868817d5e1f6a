#include "duedates/reports/due_report.h"

#include "base/demoday.h"
#include "base/globals.h"
#include "pdf/list_footer.h"
#include "registry/registry_report.h"

namespace duedates::reports {

DueReportEnv DueReportEnv::FromRun() {
  // The folders, logo and dealer line every list report of the program takes.
  const registry::ReportEnv shared = registry::ReportEnv::FromRun();
  DueReportEnv env;
  env.fontFolder = shared.fontFolder;
  env.logo = shared.logo;
  env.dealerFooter = shared.dealerFooter;
  env.today = shell::DEMODAY();
  env.companyName = shell::Glob().companyName;
  env.programFolder = shared.programFolder;
  return env;
}

void DueFooter(pdf::MDPDF& pdf, const DueReportEnv& env) {
  pdf::ListFooter(pdf, env.logo, env.dealerFooter, env.today);
}

}  // namespace duedates::reports
