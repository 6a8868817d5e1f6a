/*
 * Turns item codes into barcodes in two forms: character strings for barcode fonts (EAN13,
 * CODE128) and strings of modules for code that draws the bars itself. The two forms share the
 * parity table, the Code 128 patterns and the set B values, so a change there alters both.
 * LabelBarcode sits on top: it picks the symbology for a code and returns the modules with the
 * text to print, or the reason why there is no symbol.
 */
#include "items/core/barcode.h"

#include <algorithm>
#include <array>
#include <vector>

#include "items/core/item_settings.h"
#include "platform/rt/text.h"

namespace items {
namespace {

// Falling back to 0 keeps the result within 0 to 9, so it can index kParity whatever the input.
int DigitOf(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

// Parity of digits 2 to 7 by the first digit ('A' odd, 'B' even).
constexpr std::array<const char*, 10> kParity = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                                 "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};

// The Code 128 patterns of the symbol values 0 to 106 (bar, space, bar,
// space, bar, space widths in modules).
constexpr std::array<const char*, 107> kCode128 = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

// Each bar-space pair is the font character 48 + 4 x (space - 1) + (bar - 1).
std::string Symbol(int value) {
  // Reads three pairs only, enough for six widths but not for the seven of the stop pattern, which
  // CODE128 writes as '@'. Widths 2 and 1 give 48 + 0 + 1 = 49, the character '1'.
  const char* pattern = kCode128[value];
  std::string out;
  for (int pair = 0; pair < 3; ++pair) {
    const int bar = pattern[2 * pair] - '0';
    const int space = pattern[2 * pair + 1] - '0';
    out += static_cast<char>(48 + 4 * (space - 1) + (bar - 1));
  }
  return out;
}

}  // namespace

int Ean13CheckDigit(std::string_view twelve) {
  int sum = 0;
  for (size_t i = 0; i < 12 && i < twelve.size(); ++i) sum += DigitOf(twelve[i]) * (i % 2 == 0 ? 1 : 3);
  // For "123456789012" the sum is 26 + 3 x 22 = 92, so the check digit is 10 - 2 = 8. A sum ending
  // in 0 gives 10 here, which the next line turns into 0.
  const int check = 10 - sum % 10;
  return check == 10 ? 0 : check;
}

bool Ean13Valid(std::string_view code) {
  if (code.size() != 13) return false;
  for (const char c : code) {
    // Needed because Ean13CheckDigit counts a letter as 0 and would not refuse it.
    if (c < '0' || c > '9') return false;
  }
  return Ean13CheckDigit(code.substr(0, 12)) == code[12] - '0';
}

std::string EAN13(std::string_view code) {
  const int length = ItemCodeLength();
  if (length >= 14) return "";
  std::string digits(code);
  // What is 12 characters long after this gets a computed check digit below; a code of 13 left as
  // it is supplies its own.
  if (length == 12 || digits.size() < 13) digits = rt::PadL(digits, 12, "0");
  const int first = DigitOf(digits[0]);
  std::string out;
  out += static_cast<char>('0' + first - 15);
  out += ',';
  for (int i = 1; i <= 6; ++i) {
    const int d = DigitOf(digits[i]);
    // Parity picks the letter case: digit 2 becomes 'C' when odd and 'c' when even.
    out += static_cast<char>('0' + d + (kParity[first][i - 1] == 'A' ? 17 : 49));
  }
  out += '/';
  for (int i = 7; i <= 11; ++i) out += digits[i];
  const int check = digits.size() == 12 ? Ean13CheckDigit(digits) : DigitOf(digits[12]);
  out += static_cast<char>('0' + check);
  out += ',';
  return out;
}

std::string CHECKEAN(std::string_view code) {
  // "123" becomes "000000000123"; its sum is 3 + 2 + 9 = 14, so 6 is appended.
  const std::string digits = rt::PadL(code, 12, "0");
  return digits + static_cast<char>('0' + Ean13CheckDigit(digits));
}

namespace {

// The symbol values of `text` in code set B followed by the check value;
// a character set B cannot carry is "?".
std::vector<int> Code128BValues(std::string_view text) {
  std::vector<int> values;
  // The start value counts in the sum but is not returned, so callers add the start themselves.
  // For "A", value 33, the sum is 137 and the check value 137 - 103 = 34.
  long sum = 104;  // start B
  long position = 1;
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    const int value = u >= 32 && u <= 126 ? u - 32 : '?' - 32;
    sum += position++ * value;
    values.push_back(value);
  }
  values.push_back(static_cast<int>(sum % 103));
  return values;
}

}  // namespace

std::string CODE128(std::string_view text) {
  std::string out = "B";
  for (const int value : Code128BValues(rt::AllTrim(text))) out += Symbol(value);
  out += '@';
  return out;
}

namespace {

// Set L (odd parity) of the left half; set G (even) is L reversed and
// inverted, set R of the right half is L inverted.
constexpr const char* kEanL[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                   "0110001", "0101111", "0111011", "0110111", "0001011"};
std::string Inverted(std::string bits) {
  for (char& b : bits) b = b == '1' ? '0' : '1';
  return bits;
}

std::string Code128Modules(int value) {
  std::string bits;
  bool bar = true;
  // Runs to the end of the pattern, so the seventh width of the stop is included. "212222" gives
  // 11011001100, 11 modules.
  for (const char* w = kCode128[value]; *w != '\0'; ++w, bar = !bar) bits.append(*w - '0', bar ? '1' : '0');
  return bits;
}

}  // namespace

std::string Ean13Modules(std::string_view thirteen) {
  if (thirteen.size() != 13 || thirteen.find_first_not_of("0123456789") != std::string_view::npos) return {};
  std::string bits = "101";
  // The first digit gets no bars of its own; it shows only in the parity of the next six.
  const char* parity = kParity[thirteen[0] - '0'];
  for (int i = 1; i <= 6; ++i) {
    const std::string l = kEanL[thirteen[i] - '0'];
    // Digit 0 is 0001101 in set L; reversed it is 1011000 and inverted 0100111, its set G form.
    bits += parity[i - 1] == 'A' ? l : Inverted(std::string(l.rbegin(), l.rend()));
  }
  bits += "01010";
  for (int i = 7; i <= 12; ++i) bits += Inverted(kEanL[thirteen[i] - '0']);
  return bits + "101";
}

std::string Code128BModules(std::string_view text) {
  constexpr int kStartB = 104, kStop = 106;
  std::string bits = Code128Modules(kStartB);
  // The text is not trimmed here, unlike in CODE128; blanks around it are encoded.
  for (const int value : Code128BValues(text)) bits += Code128Modules(value);
  return bits + Code128Modules(kStop);
}

std::string Code128CModules(std::string_view digits) {
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return {};
  constexpr int kStartC = 105, kCodeB = 100, kStop = 106;
  std::vector<int> values;
  size_t i = 0;
  // "12345" gives 12 and 34, then 100 to switch to set B and 21 for the "5". With the start the
  // sum is 105 + 12 + 68 + 300 + 84 = 569, so the check value is 54.
  for (; i + 1 < digits.size(); i += 2) values.push_back((digits[i] - '0') * 10 + (digits[i + 1] - '0'));
  if (i < digits.size()) {
    values.push_back(kCodeB);
    values.push_back(digits[i] - 32);
  }
  std::string bits = Code128Modules(kStartC);
  long sum = kStartC;
  long position = 1;
  for (const int value : values) {
    sum += position++ * value;
    bits += Code128Modules(value);
  }
  bits += Code128Modules(static_cast<int>(sum % 103));
  return bits + Code128Modules(kStop);
}

LabelCode LabelBarcode(std::string_view code) {
  const std::string trimmed = rt::AllTrim(code);
  LabelCode out;
  if (trimmed.empty()) {
    out.why = "Articolo senza codice";
    return out;
  }
  const bool digits = trimmed.find_first_not_of("0123456789") == std::string::npos;
  // 13 digits with a wrong check digit match neither branch and go on to Code 128, which keeps
  // them unchanged.
  if (digits && trimmed.size() == 12) {
    out.text = CHECKEAN(trimmed);
  } else if (digits && Ean13Valid(trimmed)) {
    out.text = trimmed;
  }
  if (!out.text.empty()) {
    out.modules = Ean13Modules(out.text);
    return out;
  }
  // Must be settled before Code128BModules is called, since that would encode "?" for such a
  // character and the bars would read as a different code.
  const bool carried = std::all_of(trimmed.begin(), trimmed.end(),
                                   [](char c) {
                                     const auto u = static_cast<unsigned char>(c);
                                     return u >= 32 && u <= 126;
                                   });
  if (!carried) {
    out.why = "Codice non stampabile a barre";
    return out;
  }
  out.text = trimmed;
  // A single digit goes to set B, where it needs no switch symbol; set C starts to pay with the
  // first pair.
  out.modules = digits && trimmed.size() > 1 ? Code128CModules(trimmed) : Code128BModules(trimmed);
  return out;
}

}  // namespace items
