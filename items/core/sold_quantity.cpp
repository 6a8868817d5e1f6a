/*
 * Turns a journal line's reason letters and document kind into a stock direction, and that
 * direction into a signed sold quantity.
 */
#include "items/core/sold_quantity.h"

#include "platform/rt/text.h"

namespace items {

LineMove MoveOf(char side, char kind, int docKind) {
  // Unloading is tested first, so side V with docKind 1 stays an unload even when kind is C.
  if (kind == 'S' || (side == 'V' && docKind == 1) || (side == 'A' && docKind == 2)) return LineMove::kUnload;
  if (kind == 'C' || (side == 'A' && docKind == 1) || (side == 'V' && docKind == 2)) return LineMove::kLoad;
  return LineMove::kNone;
}

double SoldQuantity(char side, char kind, int docKind, std::string_view stockMark, bool componentOfProduct,
                    double stockQty) {
  const std::string m = rt::AllTrim(stockMark);
  if ((m != "X" && m != "C") || componentOfProduct || side != 'V') return 0;
  switch (MoveOf(side, kind, docKind)) {
    case LineMove::kUnload:
      return stockQty;
    case LineMove::kLoad:
      return -stockQty;
    case LineMove::kNone:
      break;
  }
  return 0;
}

}  // namespace items
