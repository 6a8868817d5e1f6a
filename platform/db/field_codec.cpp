#include "platform/db/field_codec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/db/code_page.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace db {

namespace field_codec_detail {

uint32_t LoadLe32(std::string_view b) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[0])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[3])) << 24;
}

uint64_t LoadLe64(std::string_view b) {
  return static_cast<uint64_t>(LoadLe32(b)) | static_cast<uint64_t>(LoadLe32(b.substr(4))) << 32;
}

bool IsBlank(std::string_view b) { return b.find_first_not_of(' ') == std::string_view::npos; }

// The bytes `s` fitted to exactly `width`: cut, or padded with blanks on the
// right (left when rightAlign).
std::string Fit(std::string s, size_t width, bool rightAlign = false) {
  if (s.size() > width) s.resize(width);
  if (s.size() < width) {
    if (rightAlign) {
      s.insert(0, width - s.size(), ' ');
    } else {
      s.append(width - s.size(), ' ');
    }
  }
  return s;
}

std::string TypeName(const FieldSpec& spec) { return spec.name + " (" + std::string(1, spec.type) + ")"; }

// A numeric field as every writer lays it out (blanks, an optional minus,
// digits, an optional point and digits, nothing after): at most 15 digits are
// below 2^53 and every power of ten up to 10^22 is exact, so one division
// gives the correctly rounded value, the same one rt::Val gives. Anything
// else: nullopt, for rt::Val.
std::optional<double> PlainNumber(std::string_view b) {
  static constexpr double kTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  size_t i = 0;
  while (i < b.size() && b[i] == ' ') ++i;
  const bool negative = i < b.size() && b[i] == '-';
  if (negative) ++i;
  uint64_t m = 0;
  int digits = 0;
  int decimals = 0;
  bool point = false;
  for (; i < b.size(); ++i) {
    const char c = b[i];
    if (c >= '0' && c <= '9') {
      m = m * 10 + static_cast<uint64_t>(c - '0');
      if (m != 0) ++digits;  // leading zeros do not count
      if (point) ++decimals;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
    if (digits > 15 || decimals > 22) return std::nullopt;
  }
  const double v = static_cast<double>(m) / kTen[decimals];
  return negative && v != 0 ? -v : v;
}

// The fixed form with `dec` decimals of a number that is a decimal of at
// most `dec` decimals (most amounts, quantities and rates): n / 10^dec for a
// whole n below 2^50 gives the number back, so no rounding applies and the
// form is n's digits with the point put in. Anything else: nullopt.
std::optional<std::string> ExactFixed(double d, int dec) {
  static constexpr double kTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (dec < 0 || dec > 15) return std::nullopt;
  const double scaled = d * kTen[dec];
  if (!(std::fabs(scaled) < 0x1p50)) return std::nullopt;
  const long long n = std::llround(scaled);
  if (static_cast<double>(n) / kTen[dec] != d) return std::nullopt;
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, n < 0 ? -n : n);
  std::string magnitude(digits, r.ptr);
  const size_t places = static_cast<size_t>(dec);
  if (magnitude.size() <= places) magnitude.insert(0, places + 1 - magnitude.size(), '0');
  std::string text = n < 0 ? "-" : "";
  text.append(magnitude, 0, magnitude.size() - places);
  if (places > 0) {
    text.push_back('.');
    text.append(magnitude, magnitude.size() - places, places);
  }
  return text;
}

}  // namespace field_codec_detail


bool IsMemoType(char type) { return type == 'M' || type == 'G' || type == 'P'; }

uint32_t DecodeMemoBlock(std::string_view bytes) {
  if (bytes.size() == 4) return field_codec_detail::LoadLe32(bytes);
  uint32_t block = 0;
  size_t i = bytes.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  const std::string_view digits = bytes.substr(i);
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), block);
  return r.ec == std::errc() ? block : 0;
}

std::string EncodeMemoBlock(int width, uint32_t block) {
  if (width == 4) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((block >> (8 * i)) & 0xFF);
    return out;
  }
  if (block == 0) return std::string(static_cast<size_t>(width), ' ');
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, block);
  return field_codec_detail::Fit(std::string(buf, r.ptr), static_cast<size_t>(width), true);
}

Value DecodeField(const FieldSpec& spec, std::string_view bytes, uint8_t codePage) {
  switch (spec.type) {
    case 'C':
      return TableTextToUtf8(bytes, codePage);
    case 'V':
    case 'Q':
    case 'W':
      return std::string();
    case 'N':
    case 'F':
      if (const std::optional<double> v = field_codec_detail::PlainNumber(bytes)) return *v;
      return rt::Val(bytes);
    case 'D':
      return rt::STOD(bytes);
    case 'L':
      return !bytes.empty() && (bytes[0] == 'T' || bytes[0] == 't' || bytes[0] == 'Y' || bytes[0] == 'y');
    case 'M':
    case 'G':
    case 'P':
      return static_cast<double>(DecodeMemoBlock(bytes));
    case 'I':
      if (bytes.size() != 4) break;
      return static_cast<double>(static_cast<int32_t>(field_codec_detail::LoadLe32(bytes)));
    case 'B':
      if (bytes.size() == 8) {
        const uint64_t bits = field_codec_detail::LoadLe64(bytes);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
      }
      if (field_codec_detail::IsBlank(bytes)) return 0.0;  // dBASE's binary memo pointer is ASCII
      return rt::Val(bytes);
    case 'Y':
      if (bytes.size() != 8) break;
      return static_cast<double>(static_cast<int64_t>(field_codec_detail::LoadLe64(bytes))) / 10000.0;
    case 'T': {
      if (bytes.size() != 8) break;
      const int32_t jd = static_cast<int32_t>(field_codec_detail::LoadLe32(bytes));
      return jd <= 0 ? rt::Date() : rt::Date::FromJulianDay(jd);
    }
    default:
      break;
  }
  return rt::Cp1252ToUtf8(bytes);
}

Status EncodeField(const FieldSpec& spec, const Value& value, std::string* out, uint8_t codePage) {
  const size_t width = static_cast<size_t>(spec.len);
  const bool nil = IsNil(value);
  switch (spec.type) {
    case 'C': {
      if (nil) {
        *out = std::string(width, ' ');
        return Status::OK();
      }
      const std::string* s = std::get_if<std::string>(&value);
      if (s == nullptr) return Status::InvalidArgument("not a text for " + field_codec_detail::TypeName(spec));
      // Plain ASCII, most texts, is the same bytes in every code page.
      // Written in place: the caller may hand the same buffer every time.
      if (std::all_of(s->begin(), s->end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        out->assign(*s, 0, std::min(s->size(), width));
        out->resize(width, ' ');
        return Status::OK();
      }
      // Cut in characters first: every character becomes one byte of the code page.
      *out = field_codec_detail::Fit(Utf8ToTableText(rt::Left(*s, spec.len), codePage), width);
      return Status::OK();
    }
    case 'N':
    case 'F': {
      if (nil) {
        *out = std::string(width, ' ');
        return Status::OK();
      }
      const double* d = std::get_if<double>(&value);
      if (d == nullptr) return Status::InvalidArgument("not a number for " + field_codec_detail::TypeName(spec));
      if (!std::isfinite(*d)) return Status::InvalidArgument("not a finite number for " + field_codec_detail::TypeName(spec));
      const int dec = spec.dec < 0 ? 0 : spec.dec;
      std::string text;
      if (std::optional<std::string> exact = field_codec_detail::ExactFixed(*d, dec)) {
        text = std::move(*exact);
      } else {
        double rounded = rt::Round(*d, dec);
        if (rounded == 0) rounded = 0;  // no "-0.00"
        // Already rounded: written as it is (rounding it again changes nothing).
        char buf[420];
        const auto res = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, std::min(dec, 100));
        text.assign(buf, res.ptr);
      }
      if (text.size() > width) {
        return Status::InvalidArgument(text + " does not fit " + spec.name + " N " + std::to_string(spec.len) + "." +
                                       std::to_string(spec.dec));
      }
      // Written in place: the caller may hand the same buffer every time.
      out->assign(width - text.size(), ' ');
      out->append(text);
      return Status::OK();
    }
    case 'D': {
      if (nil) {
        *out = std::string(width, ' ');
        return Status::OK();
      }
      const rt::Date* d = std::get_if<rt::Date>(&value);
      if (d == nullptr) return Status::InvalidArgument("not a date for " + field_codec_detail::TypeName(spec));
      *out = field_codec_detail::Fit(rt::DTOS(*d), width);
      return Status::OK();
    }
    case 'L': {
      if (nil) {
        *out = std::string(width, ' ');
        return Status::OK();
      }
      const bool* b = std::get_if<bool>(&value);
      if (b == nullptr) return Status::InvalidArgument("not a logical for " + field_codec_detail::TypeName(spec));
      *out = field_codec_detail::Fit(*b ? "T" : "F", width);
      return Status::OK();
    }
    case 'M':
    case 'G':
    case 'P': {
      if (nil) {
        *out = EncodeMemoBlock(spec.len, 0);
        return Status::OK();
      }
      const double* d = std::get_if<double>(&value);
      if (d == nullptr || !(*d >= 0 && *d <= 4294967295.0) || *d != std::floor(*d)) {
        return Status::InvalidArgument("not a memo block number for " + field_codec_detail::TypeName(spec));
      }
      const uint32_t block = static_cast<uint32_t>(*d);
      if (spec.len != 4 && std::to_string(block).size() > width) {
        return Status::InvalidArgument("memo block number does not fit " + field_codec_detail::TypeName(spec));
      }
      *out = EncodeMemoBlock(spec.len, block);
      return Status::OK();
    }
    default:
      return Status::NotSupported("writing fields of type " + field_codec_detail::TypeName(spec));
  }
}

}  // namespace db
