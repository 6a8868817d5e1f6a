// DESUTILE: the words with which the balances name the year's result, taken
// from the descriptions of the two result accounts of the settings: row 0
// the current year's account, row 1 the earlier years'. Each row is {first
// word, opposite word, rest}: the description up to its first blank, the
// word for the opposite result ("UTILE" -> "PERDITA", "Utile" -> "Perdita",
// "AVANZO" -> "DISAVANZO", any other word + " passivo"), and the rest of
// the description from that blank on, trailing blanks included. An account
// not set or not in the chart gives {"", " passivo", ""}.
#ifndef ZUBO_ACCOUNTS_DESUTILE_H_
#define ZUBO_ACCOUNTS_DESUTILE_H_

#include <array>
#include <string>
#include <string_view>

namespace accounts {

using ResultTexts = std::array<std::array<std::string, 3>, 2>;

// The row of one account description (30 characters as stored).
std::array<std::string, 3> ResultWords(std::string_view description);

ResultTexts DESUTILE();

}  // namespace accounts

#endif  // ZUBO_ACCOUNTS_DESUTILE_H_
