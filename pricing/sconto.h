// Discount strings: a chain of successive percentage discounts written as
// text, "10+5" meaning 10 % off, then 5 % off what remains (14.5 % in all).
// Every table that stores a chain (rules, document lines, counter sales,
// due-date items, print lines) and every window that shows an amount made
// from one goes through these three functions, so that the amount shown,
// stored and printed agree to the last decimal.
//
// Contract:
// - Pure: no table, no state; the only outside values read are the price
//   and quantity decimals of the settings (shell::Glob().settings).
// - A piece of a chain is read as an Italian number: "," or "." is its
//   decimal mark ("10,5" and "10.5" are both ten and a half); a piece with
//   no number counts as 0, an empty piece (between two "+") too.
// - The compound percentage is never rounded and is held at 99.99 when the
//   chain reaches or passes 100; a plain percentage given to TOTSCN is used
//   as it is.
// - Rounding is half away from zero on the decimal value of the product
//   (RoundComputed): net unit prices to 2 decimals (prices
//   with 2 decimals) or 5, quantities to the quantity decimals of the
//   settings (0 when quantities are whole).
#ifndef ZUBO_PRICING_SCONTO_H_
#define ZUBO_PRICING_SCONTO_H_

#include <string>
#include <string_view>

namespace pricing {

// A chain typed by the user, cleaned for storing: blanks around removed,
// then only digits, "+", "," and "." kept.
std::string CLEANSCONTO(std::string_view typed);

// The compound percentage of a chain.
double SCONTO2N(std::string_view chain);

// The decimals a line amount is made with: of the net unit price (2 or 5)
// and of the quantity (0-3).
struct AmountDecimals {
  int price = 2;
  int quantity = 0;
  friend bool operator==(const AmountDecimals&, const AmountDecimals&) = default;
};

// The decimals the settings give today.
AmountDecimals SettingsDecimals();

// The unit price net of a discount percentage, rounded to the price
// decimals (of the settings, or the ones given): the price a line amount
// multiplies by its quantity.
double NetPrice(double price, double percent);
double NetPrice(double price, double percent, int decimals);

// A line amount: the net unit price (rounded) times the quantity (rounded),
// with no further rounding. The discount is a chain or a plain percentage.
double TOTSCN(double price, double quantity, std::string_view chain);
double TOTSCN(double price, double quantity, double percent);
double TOTSCN(double price, double quantity, double percent, AmountDecimals decimals);

// A document row's amount as it is stored, printed, written to the
// e-invoice and falls due: TOTSCN to the cent.
double LineAmount(double price, double quantity, std::string_view chain);
// The same with the decimals a stored document was made with, which may
// not be today's settings.
double LineAmount(double price, double quantity, std::string_view chain, AmountDecimals decimals);

// The decimals a stored quantity carries (0-3, the width of the tables'
// quantity fields).
int QuantityDecimalsOf(double quantity);

// The decimals a quantity is shown and printed with: the settings', or more
// when the stored quantity carries more (a document kept from before the
// settings changed), so that no shown quantity differs from the stored one.
int ShownQuantityDecimals(double quantity);

// The decimals of prices: 2 or 5 by the settings.
int PriceDecimals();

// Rounds a value computed from decimal inputs (a price times a discount or
// a mark-up, a price net of VAT) half away from zero to `decimals`. The
// product of two doubles carries binary noise that can sit just below a
// half (2.05 x 0.9 gives 1.8449999999999998, not 1.845), so the value is
// first brought back to 15 significant digits, as many as a double holds
// exactly, and only then rounded.
double RoundComputed(double value, int decimals);

}  // namespace pricing

#endif  // ZUBO_PRICING_SCONTO_H_
