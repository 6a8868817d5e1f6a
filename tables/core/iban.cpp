#include "tables/core/iban.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/rt/text.h"
#include "shell/core/checkcf.h"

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
  if (country == "IT") {
    if (iban.size() != 27 || !iban_internal::ItalianCheckLetter(iban)) return false;
  } else if (country == "ES") {
    if (iban.size() != 24 || !iban_internal::SpanishControlDigits(iban)) return false;
  }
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
