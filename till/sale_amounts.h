// The amounts of a counter sale: each line's amount VAT included after its
// share of the sale's total discount and deduction, its VAT and its net, to
// the cent. The till's display, the archive written when a sale closes and
// the revenue summary read from that archive all come from here, so that
// what is shown, what is cashed and what is booked as revenue plus VAT agree
// to the cent.
//
// Contract:
// - An ordinary line or a return is its unit price VAT included, already net
//   of its own discount and rounded to the price decimals it was sold with,
//   times its quantity (negative for a return). A
//   special line (total discount or deduction) is an amount taken off the
//   sale.
// - The special lines' amounts are shared among the lines whose amount is
//   positive, in proportion to it; returns and special lines take no share,
//   and a special line whose amount was shared books nothing itself. Without
//   a line of positive amount nothing is shared: the special lines book their
//   own amount, negative, with no VAT.
// - Amounts are rounded as running totals, so that the lines add up to the
//   sale's total, itself the rounded sum of the unrounded amounts.
// - A line's VAT is its amount x rate / (100 + rate) rounded to the cent; its
//   net is the rest.
#ifndef ZUBO_TILL_SALE_AMOUNTS_H_
#define ZUBO_TILL_SALE_AMOUNTS_H_

#include <vector>

namespace till {

struct SaleAmountLine {
  bool special = false;
  double unit = 0;  // net unit price VAT included; for a special line its amount
  double qty = 0;
  double rate = 0;
};

struct LineAmount {
  double gross = 0;  // VAT included, after the share
  double vat = 0;
  double net = 0;
};

struct SaleAmounts {
  std::vector<LineAmount> lines;  // in the order given
  double total = 0;
};

SaleAmounts ShareSale(const std::vector<SaleAmountLine>& lines);

}  // namespace till

#endif  // ZUBO_TILL_SALE_AMOUNTS_H_
