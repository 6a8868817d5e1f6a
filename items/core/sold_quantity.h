// What a journal line does to an item's stock and to its sold quantity
// (QTA_VEND): the one count that the year's recomputation books and the item
// history's monthly chart shows, so that the chart's months add up to the
// sold quantity beside it.
//
// A line counts when its stock mark is "X" or "C" and it is not a component
// of a product row (the product moves for it). It unloads for an unloading
// reason (kind "S"), a sales invoice or DDT, a purchase credit note; it loads
// for a loading reason (kind "C"), a purchase invoice or DDT, a sales credit
// note. On a sales reason (side "V") an unload adds its quantity to the sold
// quantity and a load (a credit note, a return) takes it away.
#ifndef ZUBO_ITEMS_CORE_SOLD_QUANTITY_H_
#define ZUBO_ITEMS_CORE_SOLD_QUANTITY_H_

#include <string_view>

namespace items {

enum class LineMove { kNone, kLoad, kUnload };

// `side` and `kind`: the second and third letters of the header's CAUSALE;
// `docKind` 2 for a credit note's line (NPROT), 1 for an invoice's or a
// DDT's (FPROT, DPROT), 0 for any other.
LineMove MoveOf(char side, char kind, int docKind);

// The quantity (in the stock unit) the line adds to the sold quantity.
double SoldQuantity(char side, char kind, int docKind, std::string_view stockMark, bool componentOfProduct,
                    double stockQty);

}  // namespace items

#endif  // ZUBO_ITEMS_CORE_SOLD_QUANTITY_H_
