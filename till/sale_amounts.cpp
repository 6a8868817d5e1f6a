/*
 * Splits a sale's deductions over its goods and rounds the result to cents without losing any. A
 * first pass finds the exact amounts and the two sums, a second applies the shares, and a third
 * rounds. The third needs the shares finished, since each line's cents depend on the lines before
 * it.
 */
#include "till/sale_amounts.h"

#include "base/globals.h"
#include "platform/rt/number.h"
#include "pricing/sconto.h"

namespace till {

SaleAmounts ShareSale(const std::vector<SaleAmountLine>& lines) {
  std::vector<double> exact(lines.size(), 0);
  double goods = 0;
  double deductions = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const SaleAmountLine& l = lines[i];
    if (l.special) {
      deductions += l.unit;
      exact[i] = -l.unit;
    } else {
      // The unit price is already rounded as its line was priced: only the
      // quantity is rounded here, as a line amount rounds it.
      exact[i] = l.unit * rt::Round(l.qty, shell::Glob().settings.quantityDecimals);
      if (exact[i] > 0) goods += exact[i];
    }
  }
  if (goods > 0 && deductions != 0) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].special) {
        exact[i] = 0;
      } else if (exact[i] > 0) {
        exact[i] -= deductions * exact[i] / goods;
      }
    }
  }
  SaleAmounts out;
  double running = 0;
  double booked = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    running += exact[i];
    // Each line books the growth of the rounded running total. Goods of 10 and 20 with 1 deducted
    // are exactly 9.667 and 19.333; the running totals 9.67 and 29.00 book 9.67 and 19.33.
    const double upTo = pricing::RoundComputed(running, 2);
    LineAmount a;
    a.gross = pricing::RoundComputed(upTo - booked, 2);
    booked = upTo;
    const double rate = lines[i].rate;
    a.vat = pricing::RoundComputed(a.gross * rate / (100 + rate), 2);
    a.net = pricing::RoundComputed(a.gross - a.vat, 2);
    out.lines.push_back(a);
  }
  out.total = booked;
  return out;
}

}  // namespace till
