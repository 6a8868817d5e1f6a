// TESTDIST: the stock and cost check of a product or complex item. From its
// components (the product's flat list DIST, or the component lines a
// document carries for a complex line) and the item table it tells what one
// unit costs and how many units the materials' stock allows to make, with
// each component's figures. It writes nothing and shows nothing.
//
// Contract:
// - Row 1 sums up the product: cost of one unit (0 as soon as one component
//   has no positive cost), service cost (non-zero only for a product made of
//   services alone), makeable quantity (whole units; only materials "I"
//   limit it; 0 when no material limits it or one falls short of one unit).
// - A component missing from the item table gives a row with a blank code,
//   no stock, no cost and no kind: both totals fall to 0.
// - No division by zero: a component of quantity 0 takes no part in the
//   makeable quantity, and a quantity argument of 0 with document lines
//   gathers no component (nothing can be per unit of nothing).
// - The stock that counts is the item's total GIACENZA: every caller checks
//   the whole stock, none a single site.
#ifndef ZUBO_PLANT_TESTDIST_H_
#define ZUBO_PLANT_TESTDIST_H_

#include <string>
#include <string_view>
#include <vector>

namespace plant {

struct DistCheckRow {
  std::string code;    // row 1: the product code as passed; else the item's CODICE (blank when missing)
  double service = 0;  // service cost of one unit
  double cost = 0;     // unit cost (row 1: the cost of one unit of the product)
  double stock = 0;    // row 1: units the stock allows to make; else the item's GIACENZA
  double qty = 0;      // quantity of the component in one unit of the product (row 1: 0)
  std::string kind;    // row 1: "*"; else the item's TIPO
  double ref = 0;      // the line's reference for components from document lines; else 0
};

// A line of a document as the check reads it.
struct DistDocLine {
  std::string code;  // item code
  double qty = 0;    // the line's quantity
  double ref = 0;    // what the caller wants back with the component (its line's record)
  std::string kind;  // item kind of the line: a complex line ("C") is never a component
  std::string key;   // the key its component lines share with their complex line
};

// `lines` empty: the components of `product` in its flat list. Otherwise
// the lines of `lines` carrying `key`, each quantity divided by `quantity`
// (the complex line's quantity).
std::vector<DistCheckRow> TESTDIST(std::string_view product, const std::vector<DistDocLine>& lines = {},
                                   double quantity = 1, std::string_view key = {});

}  // namespace plant

#endif  // ZUBO_PLANT_TESTDIST_H_
