#include "duedates/reports/due_report.h"

#include <unistd.h>

#include "shell/core/demoday.h"
#include "shell/core/folders.h"
#include "shell/core/globals.h"

namespace duedates::reports {

DueReportEnv DueReportEnv::FromRun() {
  const shell::Globals& g = shell::Glob();
  DueReportEnv env;
  env.fontFolder = g.installFolder;
  env.logo = shell::InFolder(g.programFolder, "kvx.jdz");
  if (::access(env.logo.c_str(), R_OK) != 0 && !g.installFolder.empty()) env.logo = g.installFolder + "kvx.jdz";
  env.dealerFooter = g.dealerFooter;
  env.today = shell::DEMODAY();
  env.companyName = g.companyName;
  env.programFolder = g.programFolder;
  return env;
}

void DueFooter(pdf::MDPDF& pdf, const DueReportEnv& env) {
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

}  // namespace duedates::reports
