/*
 * Gives the warehouse reports their run values, their page footer and their way out to printer or
 * viewer. A report keeps its own ReportEnv, from which Footer draws, and DeliverReport later uses
 * the `output` function of the environment it is given.
 */
#include "warehouse/stock/report_frame.h"

#include "pdf/list_footer.h"
#include "pdf/propfile.h"
#include "pdf/run_printers.h"
#include "registry/registry_report.h"

namespace warehouse {

ReportEnv ReportEnv::FromRun() {
  const registry::ReportEnv shared = registry::ReportEnv::FromRun();
  ReportEnv env;
  env.fontFolder = shared.fontFolder;
  env.logo = shared.logo;
  env.dealerFooter = shared.dealerFooter;
  env.today = shared.today;
  env.programFolder = shared.programFolder;
  // Captures nothing: the printers are looked up when a file is delivered, not when the
  // environment is built.
  env.output = [](const std::string& file, bool print) {
    return pdf::PROPFILE({file}, "", 1, print, pdf::Printers().GALPR, pdf::Printers().GCDEFPRINTER);
  };
  return env;
}

void WarehouseFooter(pdf::MDPDF& pdf, const ReportEnv& env) {
  pdf::ListFooter(pdf, env.logo, env.dealerFooter, env.today);
}

void WarehouseLandscapeFooter(pdf::MDPDF& pdf, const ReportEnv& env) {
  pdf::LandscapeListFooter(pdf, env.logo, env.dealerFooter, env.today);
}

// The base class reads env.fontFolder before env is moved into env_. Without an orientation the
// footer is the portrait one.
WarehouseReport::WarehouseReport(ReportEnv env, std::optional<std::string> orientation)
    : MDPDF(orientation, std::nullopt, env.fontFolder),
      env_(std::move(env)),
      landscape_(orientation.has_value() && (*orientation == "L" || *orientation == "landscape")) {}

void WarehouseReport::Footer() {
  if (landscape_) {
    WarehouseLandscapeFooter(*this, env_);
  } else {
    WarehouseFooter(*this, env_);
  }
}

bool DeliverReport(const ReportEnv& env, const std::string& file, bool drawn, bool preview) {
  // An environment without an output function counts as not delivered, even if the file was drawn.
  if (!drawn || !env.output) return false;
  return env.output(file, !preview);
}

}  // namespace warehouse
