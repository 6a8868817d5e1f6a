/*
 * Turns a causale's side and kind into a stock effect; "C" and "S" come first because they count
 * whatever the side.
 */
#include "documents/store/setcasca.h"

namespace documents {

int SETCASCA(char side, char kind) {
  if (kind == 'C') return kLoad;
  if (kind == 'S') return kUnload;
  const bool goodsMove = kind == 'D' || kind == 'F';
  if ((goodsMove && side == 'A') || (kind == 'N' && side == 'V')) return kLoad;
  if ((goodsMove && side == 'V') || (kind == 'N' && side == 'A')) return kUnload;
  return kNoStockEffect;
}

}  // namespace documents
