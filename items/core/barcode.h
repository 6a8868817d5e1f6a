// Barcode texts: the character strings that the EAN-13 and Code 128 barcode
// fonts draw as whole symbols, and the EAN-13 check digit.
#ifndef ZUBO_ITEMS_CORE_BARCODE_H_
#define ZUBO_ITEMS_CORE_BARCODE_H_

#include <string>
#include <string_view>

namespace items {

// The EAN-13 check digit of 12 characters (a non-digit counts as 0).
int Ean13CheckDigit(std::string_view twelve);

// True when `code` is 13 digits whose last is the check digit of the rest.
bool Ean13Valid(std::string_view code);

// The 16-character EAN-13 font string of an item code (12 or 13 digits, a
// shorter code padded with "0" on the left); empty when the item-code
// length is 14 or more. With length 13 a 13-character code's own 13th digit
// is drawn as given.
std::string EAN13(std::string_view code);

// The code padded with "0" on the left to 12 characters and its check digit.
std::string CHECKEAN(std::string_view code);

// The Code 128 (code set B) font string of a text without surrounding
// blanks. Characters set B cannot carry (outside codes 32 to 126, and
// every byte of a non-ASCII character) are drawn as "?", so the symbol
// stays readable.
std::string CODE128(std::string_view text);

// Bar patterns for a program that draws the symbols itself: one character
// per module, '1' a bar and '0' a space, quiet zones excluded.

// The 95 modules of the EAN-13 symbol of 13 digits (guards included);
// empty when `thirteen` is not 13 digits.
std::string Ean13Modules(std::string_view thirteen);

// The modules of the Code 128 symbol of `text` in code set B: start B, the
// characters, the check character and the stop. Characters set B cannot
// carry are encoded as "?", as CODE128 draws them.
std::string Code128BModules(std::string_view text);

// The symbol a label prints for an item code, blanks around it dropped: 12
// digits as EAN-13 (the code and its check digit), 13 digits with their
// right check digit as EAN-13 of themselves, any other code as Code 128 of
// the code itself (set C for digits, else set B), so that a
// scanner reads back the item's own code and never another's. A code with
// a character Code 128 cannot carry gets no symbol and says why.
struct LabelCode {
  std::string modules;  // empty: no symbol
  std::string text;     // printed under the bars (the code, the EAN-13 with its check digit)
  std::string why;      // no symbol: the reason, printed instead
};
LabelCode LabelBarcode(std::string_view code);

// The modules of the Code 128 symbol of a run of digits: pairs in code set
// C, an odd last digit after a switch to set B; empty for any other text.
std::string Code128CModules(std::string_view digits);

}  // namespace items

#endif  // ZUBO_ITEMS_CORE_BARCODE_H_
