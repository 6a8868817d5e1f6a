/*
 * Gathers the run's values for the registry reports, draws their shared footer and positions
 * tables on one subject.
 */
#include "registry/registry_report.h"

#include "base/globals.h"
#include "base/report_logo.h"
#include "pdf/list_footer.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "registry/anagrafi.h"

namespace registry {

ReportEnv ReportEnv::FromRun() {
  const shell::Globals& g = shell::Glob();
  ReportEnv env;
  env.fontFolder = g.installFolder;
  env.logo = shell::FooterLogo(g.programFolder, g.installFolder);
  env.dealerFooter = g.dealerFooter;
  env.today = rt::Date::Today();
  env.workingYear = g.workingYear;
  env.programFolder = g.programFolder;
  return env;
}

void RegistryFooter(pdf::MDPDF& pdf, const ReportEnv& env) {
  pdf::ListFooter(pdf, env.logo, env.dealerFooter, env.today);
}

void ScopeToSubject(db::DbServer& rows, std::string_view nome) {
  // The order comes first because the scope is set on it. The same key at both ends keeps only
  // this subject's rows; GoTop then lands on the first, or at Eof if there is none.
  rows.SetOrder("NOME");
  const std::string key = NomeKey(nome);
  rows.OrderScope(db::DbServer::kTop, key);
  rows.OrderScope(db::DbServer::kBottom, key);
  rows.GoTop();
}

}  // namespace registry
