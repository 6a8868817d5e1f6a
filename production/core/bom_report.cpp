/*
 * Gives the bill-of-materials reports their shared title lines and footer, and turns quantities
 * into text with enough decimals to keep the stored fraction.
 */
#include "production/core/bom_report.h"

#include <algorithm>
#include <optional>

#include "items/core/item_settings.h"
#include "pdf/list_footer.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace production {

std::string ReportQuantity(double v) {
  constexpr int kStoredDecimals = 3;
  // With a setting of 0, 0.375 rounds to 0, 0.4 and 0.38 before three decimals match, so it prints
  // as 0,375; 1.5 already matches at one decimal.
  int decimals = std::min(items::QuantityDecimals(), kStoredDecimals);
  while (decimals < kStoredDecimals && rt::Round(v, decimals) != rt::Round(v, kStoredDecimals)) ++decimals;
  return shell::NSTR(v, 0, decimals);
}

BomReport::BomReport(ReportEnv env, bool landscape)
    : pdf::MDPDF(landscape ? std::optional<std::string>("L") : std::nullopt, std::nullopt, env.fontFolder),
      env_(std::move(env)),
      landscape_(landscape) {}

void BomReport::TitleLines(const std::string& subtitle) {
  SetFont("Arial", "", 16);
  Cell(0, 8, rt::AllTrim(title_), 0, 1, "C");
  SetFont("Arial", "I", 14);
  Cell(0, 5, subtitle, 0, 1, "C");
  Ln(5);
}

void BomReport::Footer() {
  if (landscape_) {
    pdf::LandscapeListFooter(*this, env_.logo, env_.dealerFooter, env_.today);
  } else {
    pdf::ListFooter(*this, env_.logo, env_.dealerFooter, env_.today);
  }
}

}  // namespace production
