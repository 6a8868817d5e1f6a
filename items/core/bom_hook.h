// The item card's link to the bill of materials, which stands above the
// items: the stock and cost check of a complex item or product, and the
// window that edits its bill. Both are installed by the program's wiring;
// without them the card shows stored figures and its bill-of-materials
// button stays disabled.
#ifndef ZUBO_ITEMS_CORE_BOM_HOOK_H_
#define ZUBO_ITEMS_CORE_BOM_HOOK_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace items {

// What one unit of a complex item or product is, from its components.
struct BomFigures {
  double makeable = 0;  // units the components' stock allows
  double cost = 0;      // cost of one unit (0 when a component has none)
  double service = 0;   // cost of one unit made of services alone
};

struct BomHooks {
  std::function<BomFigures(std::string_view code)> check;
  // Opens the bill-of-materials window of the stored item `code` over
  // `card`; `closed` runs with the fresh figures when it closes.
  std::function<void(QWidget* card, const std::string& code, const std::string& descr,
                     std::function<void(const BomFigures&)> closed)>
      open;
};

void SetBomHooks(BomHooks hooks);
const BomHooks& Bom();

}  // namespace items

#endif  // ZUBO_ITEMS_CORE_BOM_HOOK_H_
