// Conversion between a field's stored bytes and a Value.
//
// Decoding (never fails on content: foreign files hold all sorts of bytes):
//   C  the table's code page (Windows-1252 unless marked otherwise) ->
//      UTF-8, kept padded with blanks to the width
//   N F number (leading number of the text, as Val reads it); blanks -> 0
//   D  "YYYYMMDD" -> Date; blanks or an impossible date -> empty date
//   L  T t Y y -> true; anything else (F, N, blank, "?") -> false
//   M G P  the memo block number as a number (ASCII in FoxPro 2 / dBASE
//      tables, 4-byte little-endian binary in Visual FoxPro tables); the text
//      itself is read through the memo file
//   I  int32 little-endian; B double little-endian; Y currency int64/10000;
//   T  datetime (Julian day int32 + milliseconds): its date part
//   V Q W (variable-length character, binary, blob): not decoded (the
//      table file reports them as not supported), an empty text
//   other types: the bytes as text (Windows-1252 -> UTF-8)
// Encoding (writes exactly spec.len bytes into *out, or refuses with a
// Status and leaves *out untouched):
//   C  cut to the width in characters, then converted to the code page (a
//      character the code page lacks becomes "?"), blank-padded
//   N F rounded to the field's decimals with rt::Round, right-aligned, point
//      decimal; a number that does not fit the width is InvalidArgument
//      (never asterisks), as is NaN or an infinity
//   D  DTOS (eight blanks for the empty date)
//   L  "T" / "F"
//   M  use EncodeMemoBlock
// A nil Value stores the blank field (C N D L: blanks). A Value of the
// wrong kind for the field type is InvalidArgument. Binary foreign types
// (I B Y T) and unknown types are NotSupported for writing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/db/field.h"
#include "platform/db/status.h"

namespace db {

// True for the types whose bytes point into the memo file.
bool IsMemoType(char type);

// Text is in the code page a table's header marks (code_page.h).
Value DecodeField(const FieldSpec& spec, std::string_view bytes, uint8_t codePage = 0x03);
Status EncodeField(const FieldSpec& spec, const Value& value, std::string* out, uint8_t codePage = 0x03);

// The memo block number held by a memo field's bytes (0 when blank or not a
// number). Width 4 is binary little-endian, any other width ASCII digits.
uint32_t DecodeMemoBlock(std::string_view bytes);
// The bytes of a memo field of `width` pointing at `block` (0 = no memo:
// blanks in an ASCII field, zero in a binary one).
std::string EncodeMemoBlock(int width, uint32_t block);

}  // namespace db
