/*
 * Cleans text for the e-invoice schema, reads received text back, and converts numbers in both
 * directions. One UTF-8 check serves both text directions: bytes that pass are kept, others are
 * converted from Windows-1252. SchemaText then decodes the result one code point at a time, which
 * relies on that check having come first. The functions share no state, so they can be called in
 * any order.
 */
#include "einvoice/xml_text.h"

#include <cmath>

#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace einvoice {
namespace {

// The code point at s[i] and its byte length; the text is valid UTF-8.
char32_t Decode(std::string_view s, std::size_t i, std::size_t* len) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    *len = 1;
    return c;
  }
  // The lead byte fixes the length, and the mask keeps its payload bits; each later byte adds six
  // more. For E2 82 AC the value goes 0x2, 0x82, 0x20AC, which is the euro sign.
  const std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
  char32_t cp = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
  for (std::size_t k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  *len = n;
  return cp;
}

// The plain form of the Windows-1252 characters that Latin-1 lacks.
const char* PlainForm(char32_t cp) {
  // SchemaText asks only for code points above 0xFF. Those without a case here, such as Greek
  // letters, become "?".
  switch (cp) {
    case 0x20AC: return "EUR";
    case 0x201A: return ",";
    case 0x0192: return "f";
    case 0x201E: return "\"";
    case 0x2026: return "...";
    case 0x2020: return "+";
    case 0x2021: return "+";
    case 0x02C6: return "^";
    case 0x2030: return "%o";
    case 0x0160: return "S";
    case 0x2039: return "<";
    case 0x0152: return "OE";
    case 0x017D: return "Z";
    case 0x2018: return "'";
    case 0x2019: return "'";
    case 0x201C: return "\"";
    case 0x201D: return "\"";
    case 0x2022: return "-";
    case 0x2013: return "-";
    case 0x2014: return "-";
    case 0x02DC: return "~";
    case 0x2122: return "TM";
    case 0x0161: return "s";
    case 0x203A: return ">";
    case 0x0153: return "oe";
    case 0x017E: return "z";
    case 0x0178: return "Y";
    default: return "?";
  }
}

}  // namespace

namespace {

// Well-formed UTF-8 (no overlongs, surrogates or code points past U+10FFFF),
// checked a byte at a time without decoding.
bool WellFormedUtf8Impl(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    // Bounds for the second byte, narrowed for four lead bytes: E0 and F0 raise the lower one to
    // shut out overlong forms, ED lowers the upper one to shut out surrogates, and F4 lowers it to
    // stop at U+10FFFF. So E0 80 80 fails, because 80 is below A0.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c == 0xE0) len = 3, lo = 0xA0;
    else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) len = 3;
    else if (c == 0xED) len = 3, hi = 0x9F;
    else if (c == 0xF0) len = 4, lo = 0x90;
    else if (c >= 0xF1 && c <= 0xF3) len = 4;
    else if (c == 0xF4) len = 4, hi = 0x8F;
    else return false;
    // The length test must come first: it keeps the reads of the following bytes inside the text
    // when a sequence is cut short at the end.
    if (i + len > n || p[i + 1] < lo || p[i + 1] > hi) return false;
    for (std::size_t k = 2; k < len; ++k) {
      if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
    }
    i += len;
  }
  return true;
}

bool PlainAscii(std::string_view s) {
  for (char c : s) {
    // Bytes from 0x80 up fail whichever way the platform treats char: as negative values they are
    // below 0x20, as positive ones above 0x7E.
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

}  // namespace

bool WellFormedUtf8(std::string_view s) { return WellFormedUtf8Impl(s); }

std::string SchemaText(std::string_view utf8, std::size_t maxChars) {
  // Most values are plain ASCII: trimmed and cut as they are.
  if (PlainAscii(utf8)) {
    std::size_t b = 0, e = utf8.size();
    while (b < e && utf8[b] == ' ') ++b;
    while (e > b && utf8[e - 1] == ' ') --e;
    std::string out(utf8.substr(b, e - b));
    // In ASCII one byte is one character, so size() can be held against the limit. The cut may
    // expose a blank: "AB CD" cut to 3 is "AB ", which ends as "AB".
    if (maxChars > 0 && out.size() > maxChars) {
      out.resize(maxChars);
      while (!out.empty() && out.back() == ' ') out.pop_back();
    }
    return out;
  }
  const std::string valid = WellFormedUtf8(utf8) ? std::string(utf8) : rt::Cp1252ToUtf8(utf8);
  std::string out;
  out.reserve(valid.size());
  for (std::size_t i = 0; i < valid.size();) {
    std::size_t len = 1;
    const char32_t cp = Decode(valid, i, &len);
    // Covers both control ranges, below 0x20 and from 0x7F to 0x9F. Apart from the three turned
    // into blanks, they vanish from the output.
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
      // Line breaks and tabs become blanks so that words stay apart.
      if (cp == '\r' || cp == '\n' || cp == '\t') out += ' ';
    } else if (cp > 0xFF) {
      out += PlainForm(cp);
    } else {
      // Characters up to U+00FF are copied with their original bytes, so "à" stays a two-byte
      // sequence.
      out.append(valid, i, len);
    }
    i += len;
  }
  out = rt::AllTrim(out);
  // The limit is applied last because plain forms can lengthen the text: one "€" counts as the
  // three characters of "EUR".
  if (maxChars > 0 && rt::Len(out) > maxChars) out = rt::AllTrim(rt::Left(out, static_cast<long>(maxChars)));
  return out;
}

// Formats with five decimals, then drops zeros until the point is third from the end. 0.333 goes
// from "0.33300" to "0.333"; 2 goes from "2.00000" to "2.00" and stops there.
std::string PriceText(double value) {
  std::string s = rt::FormatFixed(value, 5);
  while (s.size() > 3 && s.back() == '0' && s[s.size() - 3] != '.') s.pop_back();
  return s;
}

// Checks the whole form by hand before rt::Val sees it. Blanks around the number are accepted, but
// "", ".5", "5.", "1,5" and "1e3" all give nullopt.
std::optional<double> ParseDecimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  std::size_t end = text.size();
  while (end > i && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' || text[end - 1] == '\n'))
    --end;
  const std::string_view t = text.substr(i, end - i);
  std::size_t k = 0;
  if (k < t.size() && (t[k] == '-' || t[k] == '+')) ++k;
  const std::size_t digitsStart = k;
  while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k;
  if (k == digitsStart) return std::nullopt;
  if (k < t.size() && t[k] == '.') {
    ++k;
    const std::size_t decimals = k;
    while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k;
    if (k == decimals) return std::nullopt;
  }
  if (k != t.size()) return std::nullopt;
  // Reading t[0] is in bounds because at least one digit was found above. A leading plus is
  // removed before the conversion.
  return rt::Val(t[0] == '+' ? t.substr(1) : t);
}

std::string ReceivedText(std::string_view raw) {
  bool ascii = true;
  for (char c : raw) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return std::string(raw);
  std::string s = WellFormedUtf8(raw) ? std::string(raw) : rt::Cp1252ToUtf8(raw);
  // U+0080 and U+0087 both start with the byte C2 in UTF-8, so text without that byte needs no
  // replacement. C2 can only be a lead byte, so a match cannot start in the middle of another
  // character.
  if (s.find('\xC2') == std::string::npos) return s;
  s = rt::StrTran(s, "\xC2\x87", "\xC3\xA0");    // U+0087 -> à
  s = rt::StrTran(s, "\xC2\x80", "\xE2\x82\xAC");  // U+0080 -> €
  return s;
}

}  // namespace einvoice
