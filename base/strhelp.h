// Text helpers of the shell: splitting, replacing, cutting into lines,
// character codes, document and code numbers. Lengths count characters.
// Also linked by the updater (SUBPAR).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shell {

// The pieces of `text` between separators, in order; empty pieces kept; a
// trailing separator adds no piece; "" gives no piece. An empty separator
// gives the whole text as one piece.
std::vector<std::string> SUBPAR(std::string_view text, std::string_view separator);

// Every occurrence of `searched` replaced by `replacement`, and the result
// trimmed at both ends. A shorter replacement is searched again where it
// could have made a new occurrence (so "  " -> " " leaves no double blank,
// as searching again from the start would); after a replacement that is not
// shorter the search goes on behind it, so a replacement holding the
// searched text cannot loop. An empty `searched` gives the text trimmed.
std::string CHSTR(std::string_view text, std::string_view searched, std::string_view replacement);

// The text trimmed, trailing CRs and LFs removed, cut into pieces of at most
// `length` characters: at the first CR or LF inside a piece (CR LF counts as
// one break), else at the last blank (dropped), else hard at the length. At
// least one piece. A length below 1 gives the whole text as one piece.
std::vector<std::string> CUTSTRN(std::string_view text, long length);

// The text cut into lines of at most `width` characters, each paired with a
// value: only the first line carries `firstValue`, the others 0. A line ends
// at a CR (the CR and a following LF are dropped); a line that reaches the
// width while the text goes on with a non-blank is cut after its last blank
// (the blank dropped; a line without a blank is cut hard); a blank at the
// start of a line is skipped. "" gives no line.
std::vector<std::pair<std::string, double>> DESEXT(std::string_view text, long width, double firstValue);

// Encoding: each character as its Windows-1252 code in three digits, zero
// padded ("AB" -> "065066"). Decoding: each group of three characters read
// as a number -> the character of that code (codes above 255 give nothing).
std::string CHRNUM(std::string_view text, bool decode);

// The numeric value of a document number (its leading number: "11/B" gives
// 11), without decimals, right-aligned in 15 characters.
std::string NUMDOC(std::string_view number);

// The numeric value of a code (leading blanks ignored; blank or non-numeric
// counts 0) plus one, as digits without decimals, padded on the left with
// blanks to `width` when width > 0. A longer result is never cut.
std::string CODICE1(std::string_view code, long width);

// The named documents of a box's list, each on a line of its own after "\r- ":
// up to `shown` of them all, else the first `shown` - 1 and "... e altri N
// documenti" (`noun` for what the list names), so that a long list never
// pushes the box's closing words and buttons off the screen.
std::string DocumentLines(const std::vector<std::string>& documents, size_t shown = 20,
                          std::string_view noun = "documenti");

}  // namespace shell
