/*
 * Opens the ANACON table by its catalogued structure and narrows it to one subject's rows through
 * the NOME order.
 */
#include "registry/anacon.h"

#include "data/strufilapp.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "registry/anagrafi.h"

namespace registry {

std::string PositionText(int n) { return rt::Str(n, 2, 0); }

ANACON::ANACON(std::string_view file, bool shared, bool readOnly)
    : data::DataTable(*data::FindTable("ANACON"), file, shared, readOnly) {}

bool ANACON::ScopeTo(std::string_view nome) {
  if (!SetOrder("NOME")) return false;
  const std::string key = NomeKey(nome);
  OrderScope(kTop, key);
  OrderScope(kBottom, key);
  // The result of GoTop is dropped: true means the order exists, even for a subject without rows.
  GoTop();
  return true;
}

bool ANACON::IsDestination() const { return !rt::AllTrim(INDIRIZZO()).empty(); }

}  // namespace registry
