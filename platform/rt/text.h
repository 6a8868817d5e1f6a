// xBase-style text functions over UTF-8 strings, and the Windows-1252 code page.
//
// Text is UTF-8 in memory. Every length, position and count below is in
// characters (code points), never in bytes. A byte that does not start a
// valid UTF-8 sequence counts as one character of its own, so that broken
// input is measured and cut without crashing; the converters turn it into "?".
// Positions are 1-based as in xBase; 0 means "not found".
// No function throws, and none depends on the process locale.
#ifndef ZUBO_PLATFORM_RT_TEXT_H_
#define ZUBO_PLATFORM_RT_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace rt {

// ---- Windows-1252 <-> UTF-8 ----

// Every one of the 256 bytes maps to a character. The five bytes that the code
// page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control
// characters of the same number (U+0081 ...), so that bytes -> UTF-8 -> bytes
// is lossless for any input.
std::string Cp1252ToUtf8(std::string_view bytes);

// The same conversion without an allocation, for bytes that must be read
// where they lie (a mapping of a file): the length of the UTF-8 of
// bytes[0, n); the UTF-8 itself written at out, which has room for `room`
// bytes, at least that length (3 n always is), returning the length.
// Neither allocates nor throws.
size_t Cp1252ToUtf8Size(const char* bytes, size_t n);
size_t Cp1252ToUtf8Into(const char* bytes, size_t n, char* out, size_t room);

// A character the code page cannot hold, and each byte of invalid UTF-8,
// becomes "?". Never fails.
std::string Utf8ToCp1252(std::string_view utf8);

// As Utf8ToCp1252, but returns false when any "?" had to be substituted
// (*out is still filled with the substituted text).
bool Utf8ToCp1252Exact(std::string_view utf8, std::string* out);

// True when the text is well-formed UTF-8 (no overlongs, no surrogates).
bool IsValidUtf8(std::string_view text);

// ---- lengths and pieces ----

size_t Len(std::string_view s);

// xBase SubStr. `start` is 1-based; a negative start counts from the end
// (-1 is the last character; further back than the start clamps to 1);
// start 0 is treated as 1. `count` < 0 means "to the end", 0 gives "".
// A start past the end gives "".
std::string SubStr(std::string_view s, long start, long count = -1);

// The first / last n characters; n <= 0 gives "", n past the length the whole.
std::string Left(std::string_view s, long n);
std::string Right(std::string_view s, long n);

// Pad to exactly n characters with the first character of `fill` (a blank
// when `fill` is empty). A text longer than n is cut to its first n
// characters by all three, as xBase does (PadL too keeps the left part).
// n <= 0 gives "". PadC puts the odd blank on the right.
std::string PadR(std::string_view s, long n, std::string_view fill = " ");
std::string PadL(std::string_view s, long n, std::string_view fill = " ");
std::string PadC(std::string_view s, long n, std::string_view fill = " ");

// Remove blanks (the space character only, as xBase does: tabs, CR and LF are
// kept) from both ends / the right / the left.
std::string AllTrim(std::string_view s);
std::string RTrim(std::string_view s);
std::string LTrim(std::string_view s);

// Case mapping of ASCII letters and of the accented letters Windows-1252 can
// hold (à <-> À ... þ <-> Þ, ÿ <-> Ÿ, š <-> Š, œ <-> Œ, ž <-> Ž). ß and every
// other character stay as they are, so the result always fits the code page
// when the input did, and the character count never changes.
std::string Upper(std::string_view s);
std::string Lower(std::string_view s);

// ---- search and change ----

// 1-based character position of the first / last occurrence of `needle` in
// `hay`; 0 when absent or when `needle` is empty.
size_t At(std::string_view needle, std::string_view hay);
size_t RAt(std::string_view needle, std::string_view hay);

// Every occurrence of `from` replaced by `to`, left to right, without
// rescanning the replacement. An empty `from` leaves `s` unchanged.
std::string StrTran(std::string_view s, std::string_view from, std::string_view to);

// Delete `deleteCount` characters at 1-based `start` and insert `insert`
// there. start <= 0 is treated as 1, a start past the end appends,
// deleteCount < 0 is treated as 0.
std::string Stuff(std::string_view s, long start, long deleteCount, std::string_view insert);

// `s` repeated n times / n blanks; n <= 0 gives "".
std::string Replicate(std::string_view s, long n);
std::string Space(long n);

// ---- character codes (Windows-1252) ----

// The character of code 0-255 as UTF-8; any other code gives "".
std::string Chr(int code);

// The Windows-1252 code of the first character; 0 for an empty text, 63 ("?")
// when the character is not in the code page or is invalid UTF-8.
int Asc(std::string_view s);

// ---- comparisons ----

// xBase `=` on text with EXACT off: compares as many characters as `right`
// holds, so a longer left side equals a shorter right side it begins with,
// and an empty right side equals everything. Characters of `right` beyond
// the end of `left` must be blanks ("AB" = "AB  " holds, "AB" = "ABC" does not).
bool EqualInexact(std::string_view left, std::string_view right);

// xBase `==`: exact equality, trailing blanks included ("AB" == "AB " is false).
bool EqualExact(std::string_view a, std::string_view b);

}  // namespace rt

#endif  // ZUBO_PLATFORM_RT_TEXT_H_
