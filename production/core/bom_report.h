// The frame shared by the bill-of-materials reports: the title lines at the
// top of every page (the title, then a subtitle of each report's own) and
// the list reports' footer, at the foot of a portrait or of a landscape page.
#ifndef ZUBO_PRODUCTION_CORE_BOM_REPORT_H_
#define ZUBO_PRODUCTION_CORE_BOM_REPORT_H_

#include <string>

#include "base/nstr.h"
#include "pdf/mdpdf.h"
#include "registry/registry_report.h"

namespace production {

// The report's fonts, logo, dealer footer, date and program folder: the
// registry reports' own.
using ReportEnv = registry::ReportEnv;

// Numbers as the reports print them (empty for zero): a quantity with the
// quantity decimals of the settings, and more when the stored value (three
// decimals) has more, so that 1,5 never prints as 2 nor 0,375 as nothing; a
// cost with five decimals.
std::string ReportQuantity(double v);
inline std::string ReportCost(double v) { return shell::NSTR(v, 1, shell::kNstrByKind); }

class BomReport : public pdf::MDPDF {
 public:
  void Footer() override;

 protected:
  BomReport(ReportEnv env, bool landscape);
  // The title trimmed (Arial 16) and `subtitle` (Arial italic 14), both
  // centred across the page, then a gap of 5.
  void TitleLines(const std::string& subtitle);

  ReportEnv env_;
  std::string title_;  // CTITOLO
  bool landscape_;
};

}  // namespace production

#endif  // ZUBO_PRODUCTION_CORE_BOM_REPORT_H_
