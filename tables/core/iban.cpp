#include "tables/core/iban.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/checkcf.h"
#include "platform/rt/text.h"

namespace tables {
namespace iban_internal {

int Digit(std::string_view s, size_t pos1) {
  if (pos1 > s.size()) return 0;
  const char c = s[pos1 - 1];
  return c >= '0' && c <= '9' ? c - '0' : 0;
}

// The control digit of a weighted sum: 11 - (s mod 11), 10 -> 1, 11 -> 0.
int ControlDigit(int sum) {
  const int d = 11 - sum % 11;
  return d == 10 ? 1 : d == 11 ? 0 : d;
}

bool ItalianCheckLetter(std::string_view iban) {
  if (iban.size() < 6) return false;
  const int sum = shell::WHCHAR(iban.substr(5));
  if (sum == 0) return false;
  return iban[4] == static_cast<char>('A' + sum % 26);
}

bool SpanishControlDigits(std::string_view iban) {
  static constexpr int kFirst[] = {4, 8, 5, 10, 9, 7, 3, 6};
  static constexpr int kSecond[] = {1, 2, 4, 8, 5, 10, 9, 7, 3, 6};
  int s1 = 0;
  for (size_t i = 0; i < 8; ++i) s1 += kFirst[i] * Digit(iban, 5 + i);
  if (ControlDigit(s1) != Digit(iban, 13)) return false;
  int s2 = 0;
  for (size_t i = 0; i < 10; ++i) s2 += kSecond[i] * Digit(iban, 15 + i);
  return ControlDigit(s2) == Digit(iban, 14);
}

// The IBAN length of every country of the public IBAN registry (ISO 13616),
// sorted by country code. A check-digit test alone lets one IBAN in 97 with a
// character too many or too few through.
constexpr std::array<std::pair<std::string_view, size_t>, 89> kIbanLengths{{
    {"AD", 24}, {"AE", 23}, {"AL", 28}, {"AT", 20}, {"AZ", 28}, {"BA", 20}, {"BE", 16}, {"BG", 22}, {"BH", 22},
    {"BI", 27}, {"BR", 29}, {"BY", 28}, {"CH", 21}, {"CR", 22}, {"CY", 28}, {"CZ", 24}, {"DE", 22}, {"DJ", 27},
    {"DK", 18}, {"DO", 28}, {"EE", 20}, {"EG", 29}, {"ES", 24}, {"FI", 18}, {"FK", 18}, {"FO", 18}, {"FR", 27},
    {"GB", 22}, {"GE", 22}, {"GI", 23}, {"GL", 18}, {"GR", 27}, {"GT", 28}, {"HN", 28}, {"HR", 21}, {"HU", 28},
    {"IE", 22}, {"IL", 23}, {"IQ", 23}, {"IS", 26}, {"IT", 27}, {"JO", 30}, {"KW", 30}, {"KZ", 20}, {"LB", 28},
    {"LC", 32}, {"LI", 21}, {"LT", 20}, {"LU", 20}, {"LV", 21}, {"LY", 25}, {"MC", 27}, {"MD", 24}, {"ME", 22},
    {"MK", 19}, {"MN", 20}, {"MR", 27}, {"MT", 31}, {"MU", 30}, {"NI", 28}, {"NL", 18}, {"NO", 15}, {"OM", 23},
    {"PK", 24}, {"PL", 28}, {"PS", 29}, {"PT", 25}, {"QA", 29}, {"RO", 24}, {"RS", 22}, {"RU", 33}, {"SA", 24},
    {"SC", 31}, {"SD", 18}, {"SE", 24}, {"SI", 19}, {"SK", 24}, {"SM", 27}, {"SO", 23}, {"ST", 25}, {"SV", 28},
    {"TL", 23}, {"TN", 24}, {"TR", 26}, {"UA", 29}, {"VA", 22}, {"VG", 24}, {"XK", 20}, {"YE", 30},
}};
static_assert(std::ranges::is_sorted(kIbanLengths, {}, [](const auto& entry) { return entry.first; }));

}  // namespace iban_internal

std::optional<size_t> IbanLength(std::string_view country) {
  const auto& table = iban_internal::kIbanLengths;
  const auto it = std::lower_bound(table.begin(), table.end(), country,
                                   [](const auto& entry, std::string_view c) { return entry.first < c; });
  if (it == table.end() || it->first != country) return std::nullopt;
  return it->second;
}

namespace iban_internal {

// ISO 7064 MOD 97-10 over the rearranged IBAN. Only digits and upper-case
// letters can be part of a valid IBAN: anything else fails at once.
bool Mod97(std::string_view iban) {
  if (iban.size() < 5) return false;
  const std::string moved = std::string(iban.substr(4)) + std::string(iban.substr(0, 4));
  uint32_t r = 0;
  for (const char c : moved) {
    if (c >= '0' && c <= '9') {
      r = (r * 10 + static_cast<uint32_t>(c - '0')) % 97;
    } else if (c >= 'A' && c <= 'Z') {
      r = (r * 100 + static_cast<uint32_t>(c - 'A' + 10)) % 97;
    } else {
      return false;
    }
  }
  return r == 1;
}

}  // namespace iban_internal

bool CHECKIBAN(std::string_view iban) {
  const std::string_view country = iban.substr(0, std::min<size_t>(2, iban.size()));
  const std::optional<size_t> length = IbanLength(country);
  if (length && iban.size() != *length) return false;
  if (country == "IT" && !iban_internal::ItalianCheckLetter(iban)) return false;
  if (country == "ES" && !iban_internal::SpanishControlDigits(iban)) return false;
  return iban_internal::Mod97(iban);
}

IbanParts TESTIBAN(std::span<const std::string> boxes) {
  IbanParts parts;
  for (const std::string& box : boxes) parts.iban += rt::AllTrim(box);
  if (parts.iban.empty()) return parts;
  parts.ok = CHECKIBAN(parts.iban);
  const std::string country = rt::Left(parts.iban, 2);
  if (country == "IT") {
    parts.abi = rt::SubStr(parts.iban, 6, 5);
    parts.cab = rt::SubStr(parts.iban, 11, 5);
    parts.account = rt::SubStr(parts.iban, 16, 12);
  } else if (country == "ES") {
    parts.abi = rt::SubStr(parts.iban, 5, 4);
    parts.cab = rt::SubStr(parts.iban, 9, 4);
    parts.account = rt::SubStr(parts.iban, 15, 10);
  }
  return parts;
}

IbanLayout IbanLayoutOf(std::string_view country) {
  if (country == "IT") return {7, 3};
  if (country == "ES") return {6, 4};
  return {9, 2};
}

std::vector<std::string> IbanBoxes(std::string_view iban) {
  const IbanLayout layout = IbanLayoutOf(rt::Left(iban, 2));
  std::vector<std::string> boxes(9);
  for (int k = 0; k < layout.boxes; ++k) {
    const int width = k + 1 == layout.boxes ? layout.lastBoxChars : 4;
    boxes[static_cast<size_t>(k)] = rt::SubStr(iban, 4L * k + 1, width);
  }
  return boxes;
}

}  // namespace tables
