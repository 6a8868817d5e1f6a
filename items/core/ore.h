// Work times as text: DECI2ORE writes decimal hours as "h:mm" right-aligned
// in 12 characters, ORE2DECI reads such a text back as decimal hours.
#ifndef ZUBO_ITEMS_CORE_ORE_H_
#define ZUBO_ITEMS_CORE_ORE_H_

#include <string>
#include <string_view>

namespace items {

// Minutes that round to 60 carry into the hour (1.9999 gives "2:00").
// Negative hours are written with a leading minus sign; hours too long for
// 12 characters are written whole.
std::string DECI2ORE(double hours);

// The hours before the separator plus the last two characters as minutes;
// 0 for a text shorter than three characters. "1:60" still reads as 2.
double ORE2DECI(std::string_view text);

}  // namespace items

#endif  // ZUBO_ITEMS_CORE_ORE_H_
