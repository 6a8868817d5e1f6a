#include "registry/registry_report.h"

#include <unistd.h>

#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "registry/anagrafi.h"
#include "shell/core/folders.h"
#include "shell/core/globals.h"

namespace registry {

ReportEnv ReportEnv::FromRun() {
  const shell::Globals& g = shell::Glob();
  ReportEnv env;
  env.fontFolder = g.installFolder;
  env.logo = shell::InFolder(g.programFolder, "kvx.jdz");
  if (::access(env.logo.c_str(), R_OK) != 0 && !g.installFolder.empty()) env.logo = g.installFolder + "kvx.jdz";
  env.dealerFooter = g.dealerFooter;
  env.today = rt::Date::Today();
  env.workingYear = g.workingYear;
  env.programFolder = g.programFolder;
  return env;
}

void RegistryFooter(pdf::MDPDF& pdf, const ReportEnv& env) {
  pdf.Line(10, 285, 200, 285);
  pdf.SetY(285);
  pdf.SetFont("Arial", "I", 8);
  const double w = pdf.GetStringWidth(env.dealerFooter);
  pdf.Image(env.logo, (205 - w) / 2, 285.3, 4, 3.7);
  pdf.SetX((205 - w) / 2 + 5);
  pdf.Cell(w, 5, env.dealerFooter, 0, 0);
  pdf.SetFont("Arial", "", 8);
  pdf.SetX(165);
  pdf.Cell(0, 5, "Data: " + rt::DTOC(env.today) + "     -     Pag. " + std::to_string(pdf.PageNo()), 0, 1, "R");
}

void ScopeToSubject(db::DbServer& rows, std::string_view nome) {
  rows.SetOrder("NOME");
  const std::string key = NomeKey(nome);
  rows.OrderScope(db::DbServer::kTop, key);
  rows.OrderScope(db::DbServer::kBottom, key);
  rows.GoTop();
}

}  // namespace registry
