#include "base/checkiva.h"

#include <algorithm>
#include <string>

#include "platform/rt/text.h"

namespace shell {

namespace checkiva_detail {

constexpr std::string_view kDniLetters = "TRWAGMYFPDXBNJZSQVHLCKE";
constexpr std::string_view kCifLetters = "JABCDEFGHI";

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

long Number(std::string_view digits) {
  long n = 0;
  for (const char c : digits) n = n * 10 + (c - '0');
  return n;
}

bool ItalianVat(std::string_view v) {
  if (v.size() != 11 || !AllDigits(v)) return false;
  int sum = 0;
  for (size_t i = 0; i < 10; ++i) {
    int d = v[i] - '0';
    if (i % 2 == 1) {
      d *= 2;
      if (d > 9) d -= 9;
    }
    sum += d;
  }
  return (10 - sum % 10) % 10 == v[10] - '0';
}

// The CIF control: digits 2-8 of the code.
int CifControl(std::string_view digits) {
  int sum = 0;
  for (size_t i = 0; i < digits.size(); ++i) {
    int d = digits[i] - '0';
    if (i % 2 == 0) {
      d *= 2;
      d = d / 10 + d % 10;
    }
    sum += d;
  }
  return (10 - sum % 10) % 10;
}

bool SpanishTaxNumber(std::string_view v) {
  if (v.size() != 9) return false;
  const char first = v[0];
  const char last = v[8];
  if (AllDigits(v.substr(0, 8))) return kDniLetters[Number(v.substr(0, 8)) % 23] == last;  // DNI
  if (!AllDigits(v.substr(1, 7))) return false;
  const long seven = Number(v.substr(1, 7));
  if (first == 'X' || first == 'Y' || first == 'Z')  // NIE
    return kDniLetters[((first - 'X') * 10000000L + seven) % 23] == last;
  if (first == 'K' || first == 'L' || first == 'M') return kDniLetters[seven % 23] == last;
  if (std::string_view("ABCDEFGHJNPQRSUVW").find(first) == std::string_view::npos) return false;
  const int control = CifControl(v.substr(1, 7));
  const bool letterOnly = std::string_view("NPQRSW").find(first) != std::string_view::npos;
  const bool digitOnly = std::string_view("ABEH").find(first) != std::string_view::npos;
  if (last >= '0' && last <= '9') return !letterOnly && last - '0' == control;
  return !digitOnly && last == kCifLetters[control];
}

}  // namespace checkiva_detail

bool CHECKIVA(std::string_view number, std::string_view country) {
  const std::string code = rt::Upper(rt::AllTrim(country));
  const std::string v = rt::AllTrim(number);
  if (code == "IT") return checkiva_detail::ItalianVat(v);
  if (code == "ES") return checkiva_detail::SpanishTaxNumber(rt::Upper(v));
  return true;
}

}  // namespace shell
