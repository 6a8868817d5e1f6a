#include "platform/db/key.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/rt/text.h"

namespace db {

namespace key_codec {

bool IsAscii(std::string_view s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Plain ASCII is its own Windows-1252 form; only other text needs converting.
void AppendCp1252(std::string_view utf8, std::string* out) {
  if (IsAscii(utf8)) {
    out->append(utf8);
  } else {
    out->append(rt::Utf8ToCp1252(utf8));
  }
}

void AppendDouble(double d, std::string* out) {
  if (d == 0.0 || std::isnan(d)) d = 0.0;  // one key for +0, -0 and NaN
  uint64_t bits = std::bit_cast<uint64_t>(d);
  if (bits & 0x8000'0000'0000'0000ULL) {
    bits = ~bits;
  } else {
    bits |= 0x8000'0000'0000'0000ULL;
  }
  char bytes[8];
  for (int i = 7; i >= 0; --i) {
    bytes[i] = static_cast<char>(bits & 0xFF);
    bits >>= 8;
  }
  out->append(bytes, 8);
}

double DecodeDouble(std::string_view key) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = (bits << 8) | static_cast<unsigned char>(key[i]);
  if (bits & 0x8000'0000'0000'0000ULL) {
    bits &= ~0x8000'0000'0000'0000ULL;
  } else {
    bits = ~bits;
  }
  return std::bit_cast<double>(bits);
}

// The text of a character key: a logical counts as "T" or "F".
void AppendCharacter(const Value& v, std::string* out) {
  if (const std::string* s = std::get_if<std::string>(&v)) {
    AppendCp1252(*s, out);
  } else if (const bool* b = std::get_if<bool>(&v)) {
    out->push_back(*b ? 'T' : 'F');
  }
}

double NumberOf(const Value& v) {
  const double* d = std::get_if<double>(&v);
  return d ? *d : 0.0;
}

double DayOf(const Value& v) {
  const rt::Date* d = std::get_if<rt::Date>(&v);
  return d ? static_cast<double>(d->JulianDay()) : 0.0;
}

}  // namespace key_codec

void AppendKey(const Value& v, char keyType, int keyLen, std::string* out) {
  switch (keyType) {
    case 'N':
      key_codec::AppendDouble(key_codec::NumberOf(v), out);
      return;
    case 'D':
      key_codec::AppendDouble(key_codec::DayOf(v), out);
      return;
    case 'L': {
      const bool* b = std::get_if<bool>(&v);
      out->push_back(b && *b ? 'T' : 'F');
      return;
    }
    default: {
      const size_t len = static_cast<size_t>(std::clamp(keyLen, 1, kMaxKeyLen));
      const size_t start = out->size();
      key_codec::AppendCharacter(v, out);
      out->resize(start + len, ' ');  // cuts a longer text, pads a shorter one
      return;
    }
  }
}

std::string EncodeKey(const Value& v, char keyType, int keyLen) {
  std::string key;
  AppendKey(v, keyType, keyLen, &key);
  return key;
}

std::string CharacterKey(std::string text, int keyLen) {
  if (!key_codec::IsAscii(text)) text = rt::Utf8ToCp1252(text);
  text.resize(static_cast<size_t>(std::clamp(keyLen, 1, kMaxKeyLen)), ' ');
  return text;
}

std::string EncodeSeekValue(const Value& v, char keyType) {
  if (keyType != 'N' && keyType != 'D' && keyType != 'L') {
    std::string bytes;
    key_codec::AppendCharacter(v, &bytes);
    if (bytes.size() > static_cast<size_t>(kMaxKeyLen)) bytes.resize(kMaxKeyLen);
    return bytes;
  }
  return EncodeKey(v, keyType, 8);
}

Value DecodeKey(std::string_view key, char keyType) {
  switch (keyType) {
    case 'N':
      if (key.size() != 8) return {};
      return key_codec::DecodeDouble(key);
    case 'D': {
      if (key.size() != 8) return {};
      const double day = key_codec::DecodeDouble(key);
      if (!(day >= 1.0 && day <= 1e8)) return rt::Date();
      return rt::Date::FromJulianDay(static_cast<long>(day));
    }
    case 'L':
      if (key.size() != 1) return {};
      return key[0] == 'T';
    default:
      return rt::Cp1252ToUtf8(key);
  }
}

}  // namespace db
