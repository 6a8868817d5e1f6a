#include "invpdf/invpdf.h"

namespace {
bool gPriceTwoDecimals = false;
bool gQuantityTwoDecimals = false;
}  // namespace

extern "C" void InitPF(bool priceTwoDecimals, bool quantityTwoDecimals) {
  gPriceTwoDecimals = priceTwoDecimals;
  gQuantityTwoDecimals = quantityTwoDecimals;
}

extern "C" int InvPdfSwitches() {
  return (gPriceTwoDecimals ? 1 : 0) | (gQuantityTwoDecimals ? 2 : 0);
}
