// The bill of materials reached from the lower rooms: the item card's stock
// and cost check of a complex item and its bill-of-materials window.
#pragma once

namespace wiring {

void InstallBillOfMaterials();

}  // namespace wiring
