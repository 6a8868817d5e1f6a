// The code page a table's header marks (byte 29), for the text of its
// character and memo fields. Our tables are Windows-1252; tables of other
// programs marked DOS 437, DOS 850 or Windows-1250 are read and written in
// their own code page. Any other mark (none, 1252, or one this engine does
// not know) is read as Windows-1252.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace db {

inline constexpr uint8_t kCodePageDos437 = 0x01;
inline constexpr uint8_t kCodePageDos850 = 0x02;
inline constexpr uint8_t kCodePageWin1250 = 0xC8;

// Whether the mark names a code page other than Windows-1252 that is known.
bool HasOwnCodePage(uint8_t mark);

// Bytes of the table's code page as UTF-8 (a byte the code page leaves
// undefined becomes U+FFFD).
std::string TableTextToUtf8(std::string_view bytes, uint8_t mark);
// UTF-8 as bytes of the table's code page; a character it lacks becomes "?".
std::string Utf8ToTableText(std::string_view utf8, uint8_t mark);

}  // namespace db
