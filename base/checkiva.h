// VAT number check by country.
#pragma once

#include <string_view>

namespace shell {

// "IT": an Italian VAT number (partita IVA), 11 digits whose last is the
// check digit (odd positions summed, even positions doubled less 9 above 9,
// check = (10 - sum mod 10) mod 10). "ES": a Spanish tax number with its
// control character: DNI (8 digits and letter), NIE (X, Y or Z, 7 digits and
// letter), NIF of K, L or M (letter, 7 digits and letter) or CIF (entity
// letter, 7 digits, control digit or letter). Any other country code, an
// empty one included, passes. Blanks around the number are ignored; Spanish
// letters may be lower case.
bool CHECKIVA(std::string_view number, std::string_view country);

}  // namespace shell
