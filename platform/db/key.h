// Index key bytes: how a value becomes the byte string a compound-index tag
// stores and compares with memcmp (unsigned byte order).
//
// Key types:
// - 'C' character: the value's Windows-1252 bytes (a character the code page
//   cannot hold becomes "?"), cut or padded with blanks to the key length.
//   Byte order is then the collation: blank < digit < letter, right-aligned
//   numbers in text sort numerically, "¯" (0xAF) after "z".
// - 'N' numeric: 8 bytes, the IEEE double big-endian with the sign bit set
//   for a number >= 0 and every bit inverted for a number < 0, so that memcmp
//   order is numeric order. -0 is stored as +0; NaN as 0.
// - 'D' date: the Julian day number as a double, encoded like 'N'; the empty
//   date is day 0 and sorts before every date.
// - 'L' logical: one byte, "T" or "F". A compound index stores such a key as
//   a character key; a logical value given for a 'C' key encodes the same way.
// A value of another kind than the key type encodes as the key type's empty
// value (blanks, 0, the empty date, "F"), so a key is always keyLen bytes
// long ('C') or 8 bytes ('N', 'D').
#ifndef ZUBO_PLATFORM_DB_KEY_H_
#define ZUBO_PLATFORM_DB_KEY_H_

#include <string>
#include <string_view>

#include "platform/db/field.h"

namespace db {

// The longest key a tag may have (compound-index page limit).
inline constexpr int kMaxKeyLen = 240;

// The full key of a value: keyLen bytes for 'C' (keyLen clamped to
// 1..kMaxKeyLen), 8 for 'N' and 'D', 1 for 'L'.
std::string EncodeKey(const Value& v, char keyType, int keyLen);

// Appends the key to *out (no allocation when *out has the capacity): the
// hot path of appends and reindexing.
void AppendKey(const Value& v, char keyType, int keyLen, std::string* out);

// The key of a character value given as its UTF-8 text, made in the text's
// own buffer (plain ASCII is its own Windows-1252 form): what EncodeKey gives
// for that text and a 'C' key.
std::string CharacterKey(std::string text, int keyLen);

// The bytes to compare a seek or scope value with: for 'C' the Windows-1252
// bytes of the text NOT padded (a seek or scope matches the keys that begin
// with it; an empty text matches all), cut to kMaxKeyLen; for 'N', 'D', 'L'
// the full key.
std::string EncodeSeekValue(const Value& v, char keyType);

// Back from key bytes, for display and tests: 'C' gives the UTF-8 text with
// its blanks kept, 'N' a double, 'D' a date (empty for day 0), 'L' a bool.
// Malformed bytes (a numeric key not 8 bytes long) give nil.
Value DecodeKey(std::string_view key, char keyType);

}  // namespace db

#endif  // ZUBO_PLATFORM_DB_KEY_H_
