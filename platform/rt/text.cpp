#include "platform/rt/text.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace rt {
namespace text_impl {

// Code points of bytes 0x80-0x9F; the rest of the code page is Latin-1.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes the character at s[pos] and returns its length in bytes (at least
// 1). An ill-formed sequence yields kInvalid with length 1, so that a broken
// byte is one character and the next byte is looked at afresh.
size_t Decode(std::string_view s, size_t pos, char32_t* cp) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  }
  size_t n;
  char32_t v;
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2, v = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3, v = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4, v = b0 & 0x07, min = 0x10000;
  } else {
    *cp = kInvalid;
    return 1;
  }
  if (pos + n > s.size()) {
    *cp = kInvalid;
    return 1;
  }
  for (size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) {
      *cp = kInvalid;
      return 1;
    }
    v = (v << 6) | (b & 0x3F);
  }
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
    *cp = kInvalid;
    return 1;
  }
  *cp = v;
  return n;
}

size_t CharBytes(std::string_view s, size_t pos) {
  char32_t cp;
  return Decode(s, pos, &cp);
}

void Append(std::string* out, char32_t cp) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

constexpr char32_t FromByte(unsigned char b) {
  return (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : char32_t{b};
}

// The UTF-8 form of each byte 0x80-0xFF of the code page (2 or 3 bytes).
struct Utf8Form {
  char bytes[3];
  uint8_t len;
};

constexpr std::array<Utf8Form, 128> MakeHighForms() {
  std::array<Utf8Form, 128> forms{};
  for (int b = 0x80; b <= 0xFF; ++b) {
    const char32_t cp = FromByte(static_cast<unsigned char>(b));
    Utf8Form& f = forms[static_cast<size_t>(b - 0x80)];
    if (cp < 0x800) {
      f = {{static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F)), 0}, 2};
    } else {
      f = {{static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
            static_cast<char>(0x80 | (cp & 0x3F))},
           3};
    }
  }
  return forms;
}

constexpr std::array<Utf8Form, 128> kHighForms = MakeHighForms();

// The position of the first byte >= 0x80 in p[from, n), n when none: eight
// bytes at a time, then one at a time (short texts and the tail).
size_t FirstHigh(const char* p, size_t from, size_t n) {
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  size_t pos = from;
  for (; pos + 8 <= n; pos += 8) {
    uint64_t word;
    std::memcpy(&word, p + pos, 8);
    if ((word & kHighBits) != 0) break;
  }
  while (pos < n && static_cast<unsigned char>(p[pos]) < 0x80) ++pos;
  return pos;
}

// The code-page byte of a character, or -1 when the page cannot hold it.
int ToByte(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] == cp) return static_cast<int>(0x80 + i);
  }
  return -1;
}

// Byte offset of the character that starts `chars` characters into s (the
// size of s when it holds fewer).
size_t ByteOffset(std::string_view s, size_t chars) {
  size_t pos = 0;
  while (chars > 0 && pos < s.size()) {
    pos += CharBytes(s, pos);
    --chars;
  }
  return pos;
}

// Number of characters in s[0, bytes).
size_t CharsBefore(std::string_view s, size_t bytes) {
  size_t count = 0;
  size_t pos = 0;
  while (pos < bytes && pos < s.size()) {
    pos += CharBytes(s, pos);
    ++count;
  }
  return count;
}

std::string_view FirstChar(std::string_view s) {
  if (s.empty()) return " ";
  return s.substr(0, CharBytes(s, 0));
}

char32_t UpperOf(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  switch (c) {
    case 0xFF: return 0x178;
    case 0x161: return 0x160;
    case 0x153: return 0x152;
    case 0x17E: return 0x17D;
    default: return c;
  }
}

char32_t LowerOf(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  switch (c) {
    case 0x178: return 0xFF;
    case 0x160: return 0x161;
    case 0x152: return 0x153;
    case 0x17D: return 0x17E;
    default: return c;
  }
}

template <typename Map>
std::string MapCase(std::string_view s, Map map) {
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (pos < s.size()) {
    char32_t cp;
    const size_t n = Decode(s, pos, &cp);
    if (cp == kInvalid) {
      out.append(s.substr(pos, n));
    } else {
      Append(&out, map(cp));
    }
    pos += n;
  }
  return out;
}

std::string Repeat(std::string_view unit, size_t times) {
  std::string out;
  out.reserve(unit.size() * times);
  for (size_t i = 0; i < times; ++i) out.append(unit);
  return out;
}

}  // namespace text_impl


std::string Cp1252ToUtf8(std::string_view bytes) {
  // Most text is plain ASCII, which UTF-8 keeps as it is: runs of it are
  // copied whole, and only the high bytes go through the code page.
  const char* p = bytes.data();
  const size_t n = bytes.size();
  size_t high = text_impl::FirstHigh(p, 0, n);
  if (high == n) return std::string(bytes);
  std::string out;
  out.reserve(n + n / 4 + 8);
  size_t pos = 0;
  while (high < n) {
    out.append(p + pos, high - pos);
    const text_impl::Utf8Form& form = text_impl::kHighForms[static_cast<unsigned char>(p[high]) - 0x80];
    out.append(form.bytes, form.len);
    pos = high + 1;
    high = text_impl::FirstHigh(p, pos, n);
  }
  out.append(p + pos, n - pos);
  return out;
}

bool Utf8ToCp1252Exact(std::string_view utf8, std::string* out) {
  out->clear();
  out->reserve(utf8.size());
  bool exact = true;
  size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t cp;
    pos += text_impl::Decode(utf8, pos, &cp);
    const int b = cp == text_impl::kInvalid ? -1 : text_impl::ToByte(cp);
    if (b < 0) {
      out->push_back('?');
      exact = false;
    } else {
      out->push_back(static_cast<char>(b));
    }
  }
  return exact;
}

std::string Utf8ToCp1252(std::string_view utf8) {
  std::string out;
  Utf8ToCp1252Exact(utf8, &out);
  return out;
}

bool IsValidUtf8(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    char32_t cp;
    pos += text_impl::Decode(text, pos, &cp);
    if (cp == text_impl::kInvalid) return false;
  }
  return true;
}

size_t Len(std::string_view s) { return text_impl::CharsBefore(s, s.size()); }

std::string SubStr(std::string_view s, long start, long count) {
  const long len = static_cast<long>(Len(s));
  long from;  // 0-based
  if (start > 0) {
    from = start - 1;
  } else if (start < 0) {
    from = len + start;
    if (from < 0) from = 0;
  } else {
    from = 0;
  }
  if (from >= len || count == 0) return "";
  const long take = (count < 0 || count > len - from) ? len - from : count;
  const size_t b = text_impl::ByteOffset(s, static_cast<size_t>(from));
  const std::string_view rest = s.substr(b);
  return std::string(rest.substr(0, text_impl::ByteOffset(rest, static_cast<size_t>(take))));
}

std::string Left(std::string_view s, long n) {
  if (n <= 0) return "";
  return std::string(s.substr(0, text_impl::ByteOffset(s, static_cast<size_t>(n))));
}

std::string Right(std::string_view s, long n) {
  if (n <= 0) return "";
  const long len = static_cast<long>(Len(s));
  if (n >= len) return std::string(s);
  return std::string(s.substr(text_impl::ByteOffset(s, static_cast<size_t>(len - n))));
}

std::string PadR(std::string_view s, long n, std::string_view fill) {
  if (n <= 0) return "";
  const size_t len = Len(s);
  if (len >= static_cast<size_t>(n)) return Left(s, n);
  return std::string(s) + text_impl::Repeat(text_impl::FirstChar(fill), static_cast<size_t>(n) - len);
}

std::string PadL(std::string_view s, long n, std::string_view fill) {
  if (n <= 0) return "";
  const size_t len = Len(s);
  if (len >= static_cast<size_t>(n)) return Left(s, n);
  return text_impl::Repeat(text_impl::FirstChar(fill), static_cast<size_t>(n) - len) + std::string(s);
}

std::string PadC(std::string_view s, long n, std::string_view fill) {
  if (n <= 0) return "";
  const size_t len = Len(s);
  if (len >= static_cast<size_t>(n)) return Left(s, n);
  const size_t missing = static_cast<size_t>(n) - len;
  const std::string_view f = text_impl::FirstChar(fill);
  return text_impl::Repeat(f, missing / 2) + std::string(s) + text_impl::Repeat(f, missing - missing / 2);
}

std::string AllTrim(std::string_view s) { return LTrim(RTrim(s)); }

std::string RTrim(std::string_view s) {
  const size_t end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? "" : std::string(s.substr(0, end + 1));
}

std::string LTrim(std::string_view s) {
  const size_t begin = s.find_first_not_of(' ');
  return begin == std::string_view::npos ? "" : std::string(s.substr(begin));
}

std::string Upper(std::string_view s) { return text_impl::MapCase(s, text_impl::UpperOf); }
std::string Lower(std::string_view s) { return text_impl::MapCase(s, text_impl::LowerOf); }

// UTF-8 is self-synchronising: a byte match of valid text starts on a
// character boundary, so the byte search needs only the position converted.
size_t At(std::string_view needle, std::string_view hay) {
  if (needle.empty()) return 0;
  const size_t b = hay.find(needle);
  return b == std::string_view::npos ? 0 : text_impl::CharsBefore(hay, b) + 1;
}

size_t RAt(std::string_view needle, std::string_view hay) {
  if (needle.empty()) return 0;
  const size_t b = hay.rfind(needle);
  return b == std::string_view::npos ? 0 : text_impl::CharsBefore(hay, b) + 1;
}

std::string StrTran(std::string_view s, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(s);
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (true) {
    const size_t hit = s.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(s.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
  }
  out.append(s.substr(pos));
  return out;
}

std::string Stuff(std::string_view s, long start, long deleteCount, std::string_view insert) {
  const size_t at = text_impl::ByteOffset(s, start <= 0 ? 0 : static_cast<size_t>(start - 1));
  const std::string_view tail = s.substr(at);
  const size_t skip = text_impl::ByteOffset(tail, deleteCount <= 0 ? 0 : static_cast<size_t>(deleteCount));
  std::string out(s.substr(0, at));
  out.append(insert);
  out.append(tail.substr(skip));
  return out;
}

std::string Replicate(std::string_view s, long n) {
  return n <= 0 ? "" : text_impl::Repeat(s, static_cast<size_t>(n));
}

std::string Space(long n) { return n <= 0 ? "" : std::string(static_cast<size_t>(n), ' '); }

std::string Chr(int code) {
  if (code < 0 || code > 255) return "";
  std::string out;
  text_impl::Append(&out, text_impl::FromByte(static_cast<unsigned char>(code)));
  return out;
}

int Asc(std::string_view s) {
  if (s.empty()) return 0;
  char32_t cp;
  text_impl::Decode(s, 0, &cp);
  const int b = cp == text_impl::kInvalid ? -1 : text_impl::ToByte(cp);
  return b < 0 ? '?' : b;
}

bool EqualInexact(std::string_view left, std::string_view right) {
  if (right.size() <= left.size()) return left.substr(0, right.size()) == right;
  return right.substr(0, left.size()) == left &&
         right.find_first_not_of(' ', left.size()) == std::string_view::npos;
}

bool EqualExact(std::string_view a, std::string_view b) { return a == b; }

}  // namespace rt
