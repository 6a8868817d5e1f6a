/*
 * Reads the cost centres in index order through a read-only table, giving none when it cannot be
 * opened.
 */
#include "accounts/cecosto.h"

#include "accounts/ceco.h"

namespace accounts {

std::vector<CostCentre> CECOSTO() {
  std::vector<CostCentre> out;
  CECO ceco({}, true, true);
  if (!ceco.IsOpen() || !ceco.SetOrder("CECO")) return out;
  for (ceco.GoTop(); !ceco.Eof(); ceco.Skip(1)) out.push_back({ceco.DES(), ceco.SPEGE()});
  return out;
}

}  // namespace accounts
