// Italian fiscal code (codice fiscale) check, and the character-value sum
// that it and the IBAN check letter use.
#pragma once

#include <optional>
#include <string_view>

namespace shell {

// Sum of the characters' values in the fiscal-code tables: odd positions
// (1, 3, ...) digits 1, 0, 5, 7, 9, 13, 15, 17, 19, 21, letters A-J as the
// digits, K-Z 2, 4, 18, 20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23; even
// positions digits 0-9 and letters A-Z 0-25. nullopt when a character is
// neither a digit nor an upper-case letter A-Z.
std::optional<int> FiscalCodeSum(std::string_view text);

// FiscalCodeSum, 0 when a character is outside the tables (at most the
// first 255 characters count).
int WHCHAR(std::string_view text);

// True when the 16-character code's last character is "A" + (sum of the first
// 15) mod 26. Codes with letters in place of digits (homonym codes) check the
// same way. An empty text passes; another length or a character outside the
// tables fails (a valid code whose sum is 0 passes).
bool CHECKCF(std::string_view code);

// True when the 16 characters have the form of a person's fiscal code:
// six letters (surname, name), year (two digits), month letter (A B C D E H
// L M P R S T), day (two digits), the town's letter and three digits, the
// control letter. A digit may stand replaced by its homonym letter (L M N P
// Q R S T U V for 0-9). CHECKCF looks only at the control letter.
bool FiscalCodeShape(std::string_view code);

}  // namespace shell
