/*
 * Turns a discount chain into one compound percentage and applies it to prices and line amounts.
 * SCONTO2N reads the text piece by piece; its percentage goes to NetPrice, whose rounded unit
 * price TOTSCN multiplies by the rounded quantity, and LineAmount rounds that product to two
 * decimals. The overloads without decimals read the shared settings at each call, so a changed
 * setting alters the next result.
 */
#include "pricing/sconto.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "base/globals.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace pricing {
namespace {

// The leading number of one piece: blanks skipped, an optional sign,
// digits, then "," or "." and decimals; reading stops at the first other
// character.
double PieceValue(std::string_view piece) {
  size_t i = 0;
  while (i < piece.size() && (piece[i] == ' ' || piece[i] == '\t')) ++i;
  bool negative = false;
  if (i < piece.size() && (piece[i] == '-' || piece[i] == '+')) negative = piece[i++] == '-';
  double value = 0;
  bool digits = false;
  while (i < piece.size() && std::isdigit(static_cast<unsigned char>(piece[i]))) {
    value = value * 10 + (piece[i++] - '0');
    digits = true;
  }
  if (i < piece.size() && (piece[i] == ',' || piece[i] == '.')) {
    ++i;
    double scale = 0.1;
    while (i < piece.size() && std::isdigit(static_cast<unsigned char>(piece[i]))) {
      value += (piece[i++] - '0') * scale;
      scale /= 10;
      digits = true;
    }
  }
  // A sign or a decimal mark alone is no number and gives 0.
  if (!digits) return 0;
  return negative ? -value : value;
}

}  // namespace

std::string CLEANSCONTO(std::string_view typed) {
  std::string out;
  for (char c : rt::AllTrim(typed)) {
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == ',' || c == '.') out += c;
  }
  return out;
}

double SCONTO2N(std::string_view chain) {
  if (rt::AllTrim(chain).empty()) return 0;
  double total = 0;
  size_t start = 0;
  while (true) {
    const size_t plus = chain.find('+', start);
    const std::string_view piece = chain.substr(start, plus == std::string_view::npos ? std::string_view::npos
                                                                                      : plus - start);
    // Each piece takes its share of what is still left: for "10+5" the total becomes 10, then 10 +
    // 90 * 5 / 100 = 14.5.
    total += (100 - total) * PieceValue(piece) / 100;
    // Tested after the addition, so that the last piece, which no plus follows, still counts.
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  return total >= 100 ? 99.99 : total;
}

double RoundComputed(double value, int decimals) {
  // Zero has no finite logarithm, so it must leave before the magnitude is taken.
  if (!std::isfinite(value) || value == 0) return value;
  // The power of ten of the first digit: 0 for 1.845, so 14 decimals are kept; 2 for 123.4, so 12
  // are.
  const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
  return rt::Round(rt::Round(value, 14 - magnitude), decimals);
}

int PriceDecimals() { return shell::Glob().settings.twoDeci ? 2 : 5; }

AmountDecimals SettingsDecimals() { return {PriceDecimals(), shell::Glob().settings.quantityDecimals}; }

double NetPrice(double price, double percent) { return NetPrice(price, percent, PriceDecimals()); }

double NetPrice(double price, double percent, int decimals) {
  return RoundComputed(price * (100 - percent) / 100, decimals);
}

double TOTSCN(double price, double quantity, double percent) {
  return TOTSCN(price, quantity, percent, SettingsDecimals());
}

double TOTSCN(double price, double quantity, double percent, AmountDecimals decimals) {
  // Both factors are rounded before the product: 4.35 less 10 % is 3.92 at two decimals, so two
  // pieces make 7.84, not 7.83.
  return NetPrice(price, percent, decimals.price) * rt::Round(quantity, decimals.quantity);
}

double TOTSCN(double price, double quantity, std::string_view chain) {
  return TOTSCN(price, quantity, SCONTO2N(chain));
}

double LineAmount(double price, double quantity, std::string_view chain) {
  return RoundComputed(TOTSCN(price, quantity, chain), 2);
}

double LineAmount(double price, double quantity, std::string_view chain, AmountDecimals decimals) {
  return RoundComputed(TOTSCN(price, quantity, SCONTO2N(chain), decimals), 2);
}

int QuantityDecimalsOf(double quantity) {
  // Rounding to 3 first makes the comparisons below exact: 2.5 differs from its rounding to 0
  // decimals and equals the one to 1, so the result is 1.
  const double stored = rt::Round(quantity, 3);
  int decimals = 0;
  while (decimals < 3 && rt::Round(stored, decimals) != stored) ++decimals;
  return decimals;
}

int ShownQuantityDecimals(double quantity) {
  return std::max(shell::Glob().settings.quantityDecimals, QuantityDecimalsOf(quantity));
}

}  // namespace pricing
