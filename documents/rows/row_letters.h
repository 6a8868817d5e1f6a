// Small helpers shared by the row save, the fulfilment and the payment: the
// letters of a causale and a net unit price.
#ifndef ZUBO_DOCUMENTS_ROWS_ROW_LETTERS_H_
#define ZUBO_DOCUMENTS_ROWS_ROW_LETTERS_H_

#include <string_view>

#include "pricing/sconto.h"

namespace documents::rows {

// Quantities are compared at the three decimals of the quantity fields.
inline constexpr int kQtyDecimals = 3;

// Letter `i` (0-based) of a causale, blank when it is shorter.
inline char Letter(std::string_view causale, size_t i) { return causale.size() > i ? causale[i] : ' '; }

// A list price less its discount chain, unrounded.
inline double Net(double price, std::string_view discount) {
  return price * (100 - pricing::SCONTO2N(discount)) / 100;
}

}  // namespace documents::rows

#endif  // ZUBO_DOCUMENTS_ROWS_ROW_LETTERS_H_
