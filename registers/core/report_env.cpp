/*
 * Gathers what the register and balance reports print about the run, taking part from the
 * registry's report values and part from the shell globals, and formats their amounts, dates and
 * portrait footer.
 */
#include "registers/core/report_env.h"

#include "base/globals.h"
#include "base/nstr.h"
#include "pdf/list_footer.h"
#include "registry/registry_report.h"

namespace registers {

ReportEnv ReportEnv::FromRun() {
  const registry::ReportEnv shared = registry::ReportEnv::FromRun();
  ReportEnv env;
  env.fontFolder = shared.fontFolder;
  env.logo = shared.logo;
  env.dealerFooter = shared.dealerFooter;
  env.programFolder = shared.programFolder;
  // Company and year are copied as they stand now; a later change of the globals does not reach an
  // env already built.
  env.companyName = shell::Glob().companyName;
  env.companyVat = shell::Glob().companyVat;
  env.workingYear = shell::Glob().workingYear;
  env.today = shared.today;
  return env;
}

std::string Amount(double value, bool showZero) { return shell::NSTR(value, 1, 2, showZero); }

std::string DateText(const rt::Date& date) { return date.IsEmpty() ? std::string() : rt::DTOC(date); }

void PortraitFooter(pdf::MDPDF& pdf, const ReportEnv& env) {
  pdf::ListFooter(pdf, env.logo, env.dealerFooter, env.today);
}

}  // namespace registers
