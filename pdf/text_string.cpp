#include "pdf/text_string.h"

#include <cstdint>
#include <vector>

namespace pdf {

namespace text_string_internal {

constexpr char32_t kReplacement = 0xFFFD;

// The code points of a UTF-8 text; each malformed sequence (overlong,
// surrogate, beyond U+10FFFF, cut short) gives one U+FFFD.
std::vector<char32_t> CodePoints(std::string_view s) {
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < s.size()) {
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(s[at]); };
    const unsigned char lead = byte(i);
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, cp = lead & 0x07, min = 0x10000;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    size_t j = i + 1;
    for (; j <= i + static_cast<size_t>(extra) && j < s.size() && (byte(j) & 0xC0) == 0x80; ++j) {
      cp = (cp << 6) | (byte(j) & 0x3F);
    }
    const bool whole = j == i + 1 + static_cast<size_t>(extra);
    out.push_back(whole && cp >= min && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF) ? cp : kReplacement);
    i = j;
  }
  return out;
}

void AppendHex16(std::string& out, uint16_t unit) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(unit >> shift) & 0xF]);
}

}  // namespace text_string_internal

std::string PdfTextString(std::string_view utf8) {
  bool printableAscii = true;
  for (const char c : utf8) printableAscii = printableAscii && c >= 0x20 && c <= 0x7E;
  if (printableAscii) {
    std::string out = "(";
    for (const char c : utf8) {
      if (c == '\\' || c == '(' || c == ')') out.push_back('\\');
      out.push_back(c);
    }
    return out + ")";
  }
  std::string out = "<FEFF";
  for (const char32_t cp : text_string_internal::CodePoints(utf8)) {
    if (cp < 0x10000) {
      text_string_internal::AppendHex16(out, static_cast<uint16_t>(cp));
    } else {
      const char32_t v = cp - 0x10000;
      text_string_internal::AppendHex16(out, static_cast<uint16_t>(0xD800 + (v >> 10)));
      text_string_internal::AppendHex16(out, static_cast<uint16_t>(0xDC00 + (v & 0x3FF)));
    }
  }
  return out + ">";
}

}  // namespace pdf
