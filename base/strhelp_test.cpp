/*
 * Pins the results of the text helpers with small tables of inputs and exact outputs, mostly edge
 * cases: empty text, separators at the ends, cuts at the exact width, accented characters. Each
 * table is run by one loop that prints the input on failure. The helpers keep no state, so neither
 * the cases nor the tests depend on their order.
 */
#include "base/strhelp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace strhelp_test {

using Pieces = std::vector<std::string>;

TEST(SubparTest, Cases) {
  struct Case {
    const char* text;
    const char* sep;
    Pieces want;
  };
  // ";" gives one empty piece and "" gives none: the piece before a separator counts, the nothing
  // after the last one does not.
  const Case cases[] = {
      {"a;;b;", ";", {"a", "", "b"}},
      {";a", ";", {"", "a"}},
      {"", ";", {}},
      {";", ";", {""}},
      {"abc", ";", {"abc"}},
      {"a;b;c", ";", {"a", "b", "c"}},
      {"uno||due", "||", {"uno", "due"}},
      {"città;è", ";", {"città", "è"}},
      {"abc", "", {"abc"}},
  };
  for (const Case& c : cases) EXPECT_EQ(shell::SUBPAR(c.text, c.sep), c.want) << c.text;
}

TEST(ChstrTest, Cases) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    const char* want;
  };
  // "aaa" with "aa" to "a" goes to "aa" and then to "a", which needs the second search. "abab"
  // takes the other path: each "ab" is doubled once, and the search goes on behind it.
  const Case cases[] = {
      {" a-b-c ", "-", "+", "a+b+c"},
      {"a     b", "  ", " ", "a b"},        // searched again: runs collapse
      {"aaa", "aa", "a", "a"},
      {"x", "x", "xx", "xx"},               // replacement holds the text: no endless loop
      {"abab", "ab", "abab", "abababab"},
      {"  text  ", "", "z", "text"},        // empty searched: trimmed only
      {"perciò", "ò", "o'", "percio'"},
      {"none", "zz", "y", "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(shell::CHSTR(c.text, c.from, c.to), c.want) << c.text;
}

TEST(CutstrnTest, Cases) {
  struct Case {
    const char* text;
    long length;
    Pieces want;
  };
  // Unlike the splitting helper, an empty text here gives one empty piece. "uno due tre quattro"
  // at 7 cuts at the blank at index 7, then at the one at 11, and the remaining 7 characters fit
  // whole.
  const Case cases[] = {
      {"", 10, {""}},
      {"  corto  \r\n", 10, {"corto"}},
      {"uno due tre quattro", 7, {"uno due", "tre", "quattro"}},
      {"riga uno\r\nriga due", 10, {"riga uno", "riga due"}},
      {"a\nb", 2, {"a", "b"}},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},  // no blank: hard cut
      {"ab cd", 2, {"ab", "cd"}},                 // blank right after the length
      {"àèìòù àèìòù", 5, {"àèìòù", "àèìòù"}},     // characters, not bytes
  };
  for (const Case& c : cases) EXPECT_EQ(shell::CUTSTRN(c.text, c.length), c.want) << c.text;
}

TEST(DesextTest, LinesAndValues) {
  using Lines = std::vector<std::pair<std::string, double>>;
  EXPECT_EQ(shell::DESEXT("", 10, 5), Lines{});
  EXPECT_EQ(shell::DESEXT("breve", 10, 5), (Lines{{"breve", 5}}));
  // The width ends exactly at the blank, so the line stays whole and the next one skips that
  // blank; the value 3 is not repeated.
  EXPECT_EQ(shell::DESEXT("uno due tre", 7, 3), (Lines{{"uno due", 3}, {"tre", 0}}));
  // Both cuts in one text: first back to a blank, then, with none left in the long word, hard at
  // 10 characters.
  EXPECT_EQ(shell::DESEXT("parola lunghissima", 10, 1), (Lines{{"parola", 1}, {"lunghissim", 0}, {"a", 0}}));
  // A CR ends the line; the LF after it goes too, but a CR alone drops nothing else.
  EXPECT_EQ(shell::DESEXT("a\r\nb\rc", 10, 2), (Lines{{"a", 2}, {"b", 0}, {"c", 0}}));
  EXPECT_EQ(shell::DESEXT("abc def", 3, 1), (Lines{{"abc", 1}, {"def", 0}}));
}

TEST(ChrnumTest, EncodeAndDecode) {
  EXPECT_EQ(shell::CHRNUM("AB", false), "065066");
  // The euro sign takes three bytes in UTF-8 but one code here, 128, so the encoding must go by
  // characters.
  EXPECT_EQ(shell::CHRNUM("€è", false), "128232");
  EXPECT_EQ(shell::CHRNUM("", false), "");
  EXPECT_EQ(shell::CHRNUM("065066", true), "AB");
  EXPECT_EQ(shell::CHRNUM("128232", true), "€è");
  // 999 is no character code and vanishes without stopping the decoding of 065.
  EXPECT_EQ(shell::CHRNUM("999065", true), "A");
  for (const char* text : {"Password!", "città 5830", "~[]{}"})
    EXPECT_EQ(shell::CHRNUM(shell::CHRNUM(text, false), true), text);
}

TEST(NumdocTest, Cases) {
  EXPECT_EQ(shell::NUMDOC("11/B"), "             11");
  EXPECT_EQ(shell::NUMDOC("  42"), "             42");
  // The number must come first: a letter in front makes the value 0, whereas "11/B" keeps its 11.
  EXPECT_EQ(shell::NUMDOC("B12"), "              0");
  EXPECT_EQ(shell::NUMDOC(""), "              0");
}

TEST(Codice1Test, Cases) {
  struct Case {
    const char* code;
    long width;
    const char* want;
  };
  // Zeros in front are not kept: "000123" becomes 124, padded with blanks to 6. The 15 nines check
  // that the step to 16 digits comes out exact and without an exponent.
  const Case cases[] = {
      {"12", 4, "  13"}, {"", 0, "1"},       {"   ", 3, "  1"},  {"ABC", 2, " 1"},
      {"  99", 2, "100"}, {"000123", 6, "   124"}, {"999999999999999", 0, "1000000000000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(shell::CODICE1(c.code, c.width), c.want) << c.code;
}

// A list of up to `shown` names is whole; a longer one keeps as many lines:
// its first names and how many more.
TEST(DocumentLinesTest, ALongListKeepsItsLengthAndCountsTheRest) {
  // Builds F1 to Fn, so an expected text shows directly which names were kept.
  const auto names = [](int n) {
    std::vector<std::string> v;
    for (int i = 1; i <= n; ++i) v.push_back("F" + std::to_string(i));
    return v;
  };
  EXPECT_EQ(shell::DocumentLines({}, 3), "");
  EXPECT_EQ(shell::DocumentLines(names(3), 3), "\r- F1\r- F2\r- F3");
  // One name over the limit costs two names, because the count takes a line: 2 named and 2 counted
  // make 4.
  EXPECT_EQ(shell::DocumentLines(names(4), 3), "\r- F1\r- F2\r- ... e altri 2 documenti");
  const std::string many = shell::DocumentLines(names(200));
  // Each line begins with one CR, so counting them counts the lines: 19 names and the closing
  // count.
  EXPECT_EQ(std::count(many.begin(), many.end(), '\r'), 20);
  EXPECT_TRUE(many.ends_with("\r- F19\r- ... e altri 181 documenti")) << many;
}

}  // namespace strhelp_test
