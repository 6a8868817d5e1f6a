/*
 * Narrows the per-site stock table to one item's code and writes a stock total as text; the two
 * functions share no state.
 */
#include "items/logic/item_sites.h"

#include "items/core/item_settings.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace items {

bool ScopeItemSites(db::DbServer& qtasede, std::string_view code) {
  if (!qtasede.IsOpen() || !qtasede.SetOrder("CODICE")) return false;
  // Padded to 20, a short code does not also match longer ones that begin with it.
  const db::Value key(rt::PadR(rt::RTrim(code), 20));
  qtasede.OrderScope(db::DbServer::kTop, key);
  qtasede.OrderScope(db::DbServer::kBottom, key);
  qtasede.GoTop();
  return !qtasede.Eof();
}

std::string SitesTotalText(double giacenza) {
  const int q = QuantityDecimals();
  return rt::StrTran(rt::AllTrim(rt::Str(giacenza, 20, q)), ".", ",");
}

}  // namespace items
