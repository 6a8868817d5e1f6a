// CUTSTR: rows that fit a printed width, tags, and progress on any width.
#include "pdf/cutstr.h"

#include <gtest/gtest.h>

#include "pdf/mdpdf.h"
#include "pdf/test_support.h"

namespace {

using pdf::CutRow;
using Rows = std::vector<CutRow>;

double Width(const std::string& text) {
  pdf::MDPDF w(std::nullopt, std::nullopt, pdf_test::InstallFolder());
  double width = 0;
  w.Draw([&] {
    w.SetFont("times", "", 9);
    width = w.GetStringWidth(text);
  });
  return width;
}

Rows Cut(const std::string& text, double width, const std::string& tag = "T") {
  return pdf::CUTSTR(text, width, "times", "", 9, tag, pdf_test::InstallFolder());
}

TEST(CutStrTest, RowsFitTheWidth) {
  const double wide = 100;
  const struct {
    const char* name;
    std::string text;
    double width;
    Rows expected;
  } cases[] = {
      {"empty text", "", wide, {}},
      {"one character", "x", wide, {{"x", "T"}}},
      {"blanks collapse", "   uno   due tre", wide, {{"uno due tre", "T"}}},
      {"carriage return splits a paragraph that fits", "abc\rdef", wide, {{"abc", "T"}, {"def", ""}}},
      {"line feed after it starts the next row", "abc\r\ndef", wide, {{"abc", "T"}, {"\ndef", ""}}},
      {"trailing carriage return", "abc\r", wide, {{"abc", "T"}}},
      {"a word that fits only without its blank moves on", "aaa aaa aaa", Width("aaa aaa"),
       {{"aaa ", "T"}, {"aaa aaa", ""}}},
      {"long word cut where it overflows", "abcdefghi", Width("abc"),
       {{"abc", "T"}, {"def", ""}, {"ghi", ""}}},
      {"pending line first, then the pieces", "ab abcdef", Width("abc"),
       {{"ab ", "T"}, {"abc", ""}, {"def", ""}}},
      {"accented text", "perché più così", Width("perché più "), {{"perché più ", "T"}, {"così", ""}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Cut(c.text, c.width), c.expected) << c.name;
}

TEST(CutStrTest, WidthNarrowerThanACharacterStillEnds) {
  for (const double width : {0.1, 0.0, -5.0}) {
    EXPECT_EQ(Cut("ab c", width), (Rows{{"a", "T"}, {"b", ""}, {"c", ""}})) << width;
  }
  const Rows rows = Cut(std::string(500, 'W') + "\r\r" + std::string(300, ' '), 0.5);
  EXPECT_EQ(rows.size(), 501u);
}

TEST(CutStrTest, EveryRowFitsAndTheTagStandsOnTheFirstOnly) {
  const std::string text =
      "Fornitura di materiale elettrico: cavi unipolari, interruttori differenziali "
      "e quadri di distribuzione per l'impianto del capannone, consegna franco cantiere.";
  const double width = 40;
  const Rows rows = Cut(text, width, "12,50");
  ASSERT_GT(rows.size(), 2u);
  std::string joined;
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_LE(Width(rows[i].first), width + 1e-9) << rows[i].first;
    EXPECT_EQ(rows[i].second, i == 0 ? "12,50" : "");
    joined += rows[i].first;
  }
  EXPECT_EQ(joined, text);
}

}  // namespace
