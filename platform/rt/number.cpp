#include "platform/rt/number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace rt {
namespace number_impl {

// Reads decimal text (digits, an optional point, an optional exponent)
// without the locale. The text is always one we built, so it parses.
double ReadDecimal(std::string_view text) {
  double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  return v;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

size_t SkipBlanks(std::string_view s, size_t pos) {
  while (pos < s.size() && IsBlank(s[pos])) ++pos;
  return pos;
}

// Copies the digits starting at s[*pos] to *out and moves *pos past them.
size_t TakeDigits(std::string_view s, size_t* pos, std::string* out) {
  const size_t start = *pos;
  while (*pos < s.size() && IsDigit(s[*pos])) out->push_back(s[(*pos)++]);
  return *pos - start;
}

// "-" and digits "123" and decimals "45" -> -123.45; no digits -> 0.
double Compose(bool negative, const std::string& intDigits, const std::string& fracDigits) {
  if (intDigits.empty() && fracDigits.empty()) return 0;
  std::string text = intDigits.empty() ? "0" : intDigits;
  if (!fracDigits.empty()) text += "." + fracDigits;
  const double v = ReadDecimal(text);
  return (negative && v != 0) ? -v : v;
}

}  // namespace number_impl

double Round(double value, int decimals) {
  if (!std::isfinite(value) || value == 0) return value;
  // Shortest scientific form: "-d.ddddde+XX", at most 17 significant digits.
  // Fixed buffers: this runs for every stored amount.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  const std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
  const bool negative = text.front() == '-';
  const size_t e = text.find('e');
  char digits[40];
  size_t count = 0;
  for (size_t i = negative ? 1 : 0; i < e; ++i) {
    if (text[i] != '.') digits[count++] = text[i];
  }
  int exponent = 0;
  const char* expBegin = text.data() + e + 1;
  if (*expBegin == '+') ++expBegin;
  std::from_chars(expBegin, text.data() + text.size(), exponent);

  // value = 0.D * 10^(exponent + 1); keep the first `keep` digits of D.
  const long keep = static_cast<long>(exponent) + 1 + decimals;
  if (keep >= static_cast<long>(count)) return value;
  if (keep < 0) return 0;
  // kept[0] is a spare slot for a carry out of the first digit.
  char kept[48];
  kept[0] = '0';
  std::copy(digits, digits + keep, kept + 1);
  size_t end = static_cast<size_t>(keep) + 1;
  if (digits[keep] >= '5') {
    // Half or more of the last kept unit: away from zero, with carry.
    size_t i = end;
    while (kept[i - 1] == '9') kept[--i] = '0';
    ++kept[i - 1];
  }
  const char* first = kept;
  while (first < kept + end && *first == '0') ++first;
  if (first == kept + end) return 0;
  kept[end++] = 'e';
  const auto tail = std::to_chars(kept + end, kept + sizeof kept, -decimals);
  const double rounded = number_impl::ReadDecimal(std::string_view(first, static_cast<size_t>(tail.ptr - first)));
  return negative ? -rounded : rounded;
}

bool IsZero(double value, int decimals) { return Round(value, decimals) == 0; }

double Int(double value) { return std::trunc(value); }

double Mod(double a, double b) {
  if (b == 0) return a;
  if (!std::isfinite(a) || !std::isfinite(b)) return std::fmod(a, b);
  double r = std::fmod(a, b);
  if (r != 0 && ((r < 0) != (b < 0))) r += b;
  // The operands are decimal values held in binary; keep 11 significant
  // digits of the larger one, which hides the binary residue (0.3 mod 0.1).
  const double scale = std::max(std::fabs(a), std::fabs(b));
  const int decimals = 10 - static_cast<int>(std::floor(std::log10(scale)));
  if (IsZero(r, decimals) || IsZero(std::fabs(b) - std::fabs(r), decimals)) return 0;
  return Round(r, decimals);
}

std::string FormatFixed(double value, int dec) {
  // Decimals past 100 show nothing a double holds; the cap bounds the buffer.
  dec = std::clamp(dec, 0, 100);
  double r = Round(value, dec);
  if (r == 0) r = 0;  // no "-0.00"
  char buf[420];
  const auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, dec);
  return std::string(buf, res.ptr);
}

std::string Str(double n, int len, int dec) {
  if (len <= 0) return "";
  const size_t width = static_cast<size_t>(len);
  if (!std::isfinite(n)) return std::string(width, '*');
  const std::string text = FormatFixed(n, dec);
  if (text.size() > width) return std::string(width, '*');
  return std::string(width - text.size(), ' ') + text;
}

std::string FormatItalian(double value, int dec, bool grouping) {
  const std::string plain = FormatFixed(value, dec);
  if (!std::isfinite(value)) return plain;
  const bool negative = plain.front() == '-';
  const size_t point = plain.find('.');
  const std::string intPart =
      plain.substr(negative ? 1 : 0, (point == std::string::npos ? plain.size() : point) - (negative ? 1 : 0));
  std::string out = negative ? "-" : "";
  for (size_t i = 0; i < intPart.size(); ++i) {
    if (grouping && i > 0 && (intPart.size() - i) % 3 == 0) out.push_back('.');
    out.push_back(intPart[i]);
  }
  if (point != std::string::npos) out += "," + plain.substr(point + 1);
  return out;
}

double Val(std::string_view text) {
  using namespace number_impl;
  size_t pos = SkipBlanks(text, 0);
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
  std::string intDigits;
  std::string fracDigits;
  TakeDigits(text, &pos, &intDigits);
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    TakeDigits(text, &pos, &fracDigits);
  }
  return Compose(negative, intDigits, fracDigits);
}

double ValItalian(std::string_view text) {
  using namespace number_impl;
  size_t pos = SkipBlanks(text, 0);
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
  std::string intDigits;
  std::string fracDigits;
  TakeDigits(text, &pos, &intDigits);
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == ',') {
      ++pos;
      TakeDigits(text, &pos, &fracDigits);
      break;
    }
    if (c != '.') break;
    size_t run = pos + 1;
    while (run < text.size() && IsDigit(text[run])) ++run;
    const size_t digitsAfter = run - pos - 1;
    if (digitsAfter == 3 && !intDigits.empty()) {
      ++pos;
      TakeDigits(text, &pos, &intDigits);
      continue;
    }
    if (digitsAfter > 0) {
      ++pos;
      TakeDigits(text, &pos, &fracDigits);
    }
    break;
  }
  return Compose(negative, intDigits, fracDigits);
}

std::optional<double> ParseNumber(std::string_view text) {
  using namespace number_impl;
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return std::nullopt;
  const size_t last = text.find_last_not_of(" \t\r\n");
  const std::string_view s = text.substr(first, last - first + 1);
  size_t pos = 0;
  bool negative = false;
  if (s[pos] == '-' || s[pos] == '+') negative = s[pos++] == '-';
  std::string intDigits;
  std::string fracDigits;
  TakeDigits(s, &pos, &intDigits);
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    TakeDigits(s, &pos, &fracDigits);
  }
  if (pos != s.size() || (intDigits.empty() && fracDigits.empty())) return std::nullopt;
  return Compose(negative, intDigits, fracDigits);
}

}  // namespace rt
