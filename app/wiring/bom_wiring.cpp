/*
 * Fills the item side's two hooks with plant and production functions: the check answers with the
 * first row of TESTDIST, and the opening hands the card, the item and the closing callback to
 * OpenItemDiba.
 */
#include "app/wiring/bom_wiring.h"

#include <string_view>

#include "items/core/bom_hook.h"
#include "plant/testdist.h"
#include "production/itemdiba.h"

namespace wiring {

void InstallBillOfMaterials() {
  items::BomHooks hooks;
  hooks.check = [](std::string_view code) {
    const std::vector<plant::DistCheckRow> rows = plant::TESTDIST(code);
    return items::BomFigures{rows[0].stock, rows[0].cost, rows[0].service};
  };
  hooks.open = [](QWidget* card, const std::string& code, const std::string& descr,
                  std::function<void(const items::BomFigures&)> closed) {
    production::OpenItemDiba(card, code, descr, std::move(closed));
  };
  items::SetBomHooks(std::move(hooks));
}

}  // namespace wiring
