// The item settings read at start-up, in the form the item functions use
// them, and the field specs of the item table that follow from them.
#ifndef ZUBO_ITEMS_CORE_ITEM_SETTINGS_H_
#define ZUBO_ITEMS_CORE_ITEM_SETTINGS_H_

#include <string>
#include <string_view>

namespace items {

// The stored CODICE is 20 characters wide: a longer configured item-code
// length would cut codes (duplicates, failed seeks), so it is capped here.
inline constexpr int kStoredCodeWidth = 20;

// [MagG] NBCod, at least 12 and at most the stored width.
int ItemCodeLength();
// True when the configured length had to be capped.
bool ItemCodeLengthCapped();
// Quantity decimals (0 or the configured digits) and two-decimal prices.
int QuantityDecimals();
bool TwoDecimalPrices();

// What a window binds to an item field: label, type, width, decimals.
struct ItemFieldSpec {
  std::string label;
  char type = 'C';
  int width = 0;
  int decimals = 0;
};

// The field spec of an item field by the settings in force now: the code as
// wide as the item-code length, quantities and prices by their settings,
// every other field as stored. An unknown field gives an empty label.
ItemFieldSpec ITEMS_FieldSpec(std::string_view field);

}  // namespace items

#endif  // ZUBO_ITEMS_CORE_ITEM_SETTINGS_H_
