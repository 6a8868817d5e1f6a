/*
 * Splits, replaces, wraps and encodes text for display and storage. The wrapping and encoding
 * functions first turn the UTF-8 text into a list of characters, so that widths count characters
 * and a cut never falls inside a valid one; the pieces are then joined back from index ranges.
 * Splitting and replacing work on the bytes directly. Number handling is left to the runtime's
 * conversion functions. Nothing is kept between calls.
 */
#include "base/strhelp.h"

#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace shell {

namespace strhelp_detail {

// The characters of a UTF-8 text, each as its bytes (an invalid byte is a
// character of its own, as the runtime counts).
std::vector<std::string> Chars(std::string_view s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The top bits of the first byte give the length: 0xC3, which opens "à", has 110 on top and so
    // takes 2 bytes. A stray continuation byte matches no pattern and counts as 1.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the text counts as one byte, which also keeps the loop
    // below inside the text.
    if (i + n > s.size()) n = 1;
    for (size_t k = 1; k < n; ++k) {
      // Setting n to 1 also ends the loop. Only the first byte is taken, and the bytes after it
      // are examined afresh.
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) n = 1;
    }
    out.emplace_back(s.substr(i, n));
    i += n;
  }
  return out;
}

// Takes the half-open range from..to; a range running past the end stops at the last character.
std::string Join(const std::vector<std::string>& chars, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to && i < chars.size(); ++i) out += chars[i];
  return out;
}

bool IsBreak(const std::string& c) { return c == "\r" || c == "\n"; }

}  // namespace strhelp_detail

using namespace strhelp_detail;

std::vector<std::string> SUBPAR(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  // An empty separator would be found at start each time, and start would never advance.
  if (separator.empty()) return {std::string(text)};
  size_t start = 0;
  // When a separator ends the text, start equals the size and the loop stops, so "a;" gives one
  // piece.
  while (start < text.size()) {
    const size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      break;
    }
    pieces.emplace_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  return pieces;
}

std::string CHSTR(std::string_view text, std::string_view searched, std::string_view replacement) {
  std::string out(text);
  if (searched.empty()) return rt::AllTrim(out);
  // A shorter replacement may join its neighbours into a new occurrence
  // ("   " with "  " -> " " collapses to one blank): search again from where
  // such an occurrence could begin. The text shrinks each time, so this ends.
  // Any other replacement could grow the text for ever that way: the search
  // goes on after it.
  const bool rescan = replacement.size() < searched.size();
  size_t from = 0;
  for (size_t at; (at = out.find(searched, from)) != std::string::npos;) {
    out.replace(at, searched.size(), replacement);
    // An occurrence using the new text can begin at most searched.size() - 1 bytes before it: with
    // a 4-byte search text replaced at 10, the search resumes at 7. Near the start the unsigned
    // subtraction would wrap, hence the 0.
    from = rescan ? (at + 1 > searched.size() ? at + 1 - searched.size() : 0) : at + replacement.size();
  }
  return rt::AllTrim(out);
}

std::vector<std::string> CUTSTRN(std::string_view text, long length) {
  std::string trimmed = rt::AllTrim(text);
  // Blanks are removed along with the breaks, because blanks standing before a final CR LF become
  // the new end once it is gone.
  while (!trimmed.empty() && (trimmed.back() == '\r' || trimmed.back() == '\n' || trimmed.back() == ' '))
    trimmed.pop_back();
  const std::vector<std::string> chars = Chars(trimmed);
  if (length < 1 || static_cast<long>(chars.size()) <= length) return {trimmed};
  const size_t len = static_cast<size_t>(length);
  std::vector<std::string> pieces;
  size_t pos = 0;
  while (pos < chars.size()) {
    size_t brk = pos;
    while (brk < chars.size() && brk - pos < len && !IsBreak(chars[brk])) ++brk;
    // A break found within the length wins over the length, so it is tested first.
    if (brk < chars.size() && IsBreak(chars[brk])) {
      pieces.push_back(Join(chars, pos, brk));
      pos = brk + ((chars[brk] == "\r" && brk + 1 < chars.size() && chars[brk + 1] == "\n") ? 2 : 1);
      continue;
    }
    if (chars.size() - pos <= len) {
      pieces.push_back(Join(chars, pos, chars.size()));
      break;
    }
    // No break within the length: cut at the last blank that keeps the piece
    // within the length (a blank right after it counts).
    size_t blank = pos + len;
    while (blank > pos && chars[blank] != " ") --blank;
    if (blank > pos || chars[pos] == " ") {
      pieces.push_back(Join(chars, pos, blank));
      // Skips the blank at the cut. With "ab cd" and length 2, the cut is at index 2 and the next
      // piece starts at 3.
      pos = blank + 1;
    } else {
      pieces.push_back(Join(chars, pos, pos + len));
      pos += len;
    }
  }
  if (pieces.empty()) pieces.emplace_back();
  return pieces;
}

std::vector<std::pair<std::string, double>> DESEXT(std::string_view text, long width, double firstValue) {
  std::vector<std::pair<std::string, double>> lines;
  const std::vector<std::string> chars = Chars(text);
  // A width of 0 would leave end at pos, and the outer loop would never move on.
  const size_t w = width < 1 ? 1 : static_cast<size_t>(width);
  size_t pos = 0;
  // lines.empty() is evaluated before the line is added, so it is true for the first line alone.
  auto add = [&](std::string line) { lines.emplace_back(std::move(line), lines.empty() ? firstValue : 0.0); };
  while (pos < chars.size()) {
    if (chars[pos] == " ") ++pos;  // a line does not start with a blank
    size_t end = pos;
    while (end < chars.size() && end - pos < w && chars[end] != "\r") ++end;
    // Tested before the width, so a CR right behind a full line ends that line and leaves no empty
    // one after it.
    if (end < chars.size() && chars[end] == "\r") {
      add(Join(chars, pos, end));
      pos = end + 1;
      if (pos < chars.size() && chars[pos] == "\n") ++pos;
      continue;
    }
    if (end < chars.size() && chars[end] != " ") {
      // Walks back until the character before the index is a blank. For "parola lunghissima" at
      // width 10 it goes from 10 to 7: the line is characters 0 to 5, and the next begins at 7.
      size_t blank = end;
      while (blank > pos && chars[blank - 1] != " ") --blank;
      if (blank > pos) {
        add(Join(chars, pos, blank - 1));
        pos = blank;
        continue;
      }
    }
    // Reached by the last line, by a line followed by a blank, and by a word longer than the
    // width, which is cut at end.
    if (end > pos) add(Join(chars, pos, end));
    pos = end;
  }
  return lines;
}

std::string CHRNUM(std::string_view text, bool decode) {
  std::string out;
  if (!decode) {
    for (const std::string& c : Chars(text)) out += rt::PadL(std::to_string(rt::Asc(c)), 3, "0");
    return out;
  }
  for (size_t i = 0; i < text.size(); i += 3) {
    const double code = rt::Val(text.substr(i, 3));
    // A group outside 0 to 255 adds nothing, and the groups after it are still decoded.
    if (code >= 0 && code <= 255) out += rt::Chr(static_cast<int>(code));
  }
  return out;
}

std::string NUMDOC(std::string_view number) { return rt::Str(rt::Val(number), 15, 0); }

std::string CODICE1(std::string_view code, long width) {
  const std::string digits = rt::FormatFixed(rt::Val(code) + 1, 0);
  // A result already as wide as asked bypasses the padding: "  99" at width 2 gives "100".
  return width > 0 && static_cast<long>(digits.size()) < width ? rt::PadL(digits, width) : digits;
}

std::string DocumentLines(const std::vector<std::string>& documents, size_t shown, std::string_view noun) {
  // One of the shown lines is given up for the count: 200 documents at 20 shown name 19 and count
  // 181. With shown at 0 all are named.
  const size_t named = documents.size() > shown && shown > 0 ? shown - 1 : documents.size();
  std::string text;
  for (size_t i = 0; i < named; ++i) text += "\r- " + documents[i];
  if (named < documents.size()) {
    text += "\r- ... e altri " + std::to_string(documents.size() - named) + " " + std::string(noun);
  }
  return text;
}

}  // namespace shell
