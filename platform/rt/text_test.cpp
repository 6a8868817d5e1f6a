#include "platform/rt/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rt/cp1252_vectors.h"

namespace rt {
namespace {

TEST(Cp1252Test, AllBytesRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = Cp1252ToUtf8(all);
  EXPECT_TRUE(IsValidUtf8(utf8));
  EXPECT_EQ(Len(utf8), 256u);
  std::string back;
  EXPECT_TRUE(Utf8ToCp1252Exact(utf8, &back));
  EXPECT_EQ(back, all);
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(Asc(Chr(b)), b) << b;
  }
}

// One table of cases for both ways through the conversion: as they stand
// (short texts go a byte at a time) and inside runs of ASCII at every
// alignment (the long runs are copied whole, eight bytes at a time).
TEST(Cp1252Test, FastAndPlainPathsGiveTheSameText) {
  struct Case {
    std::string bytes;
    std::string utf8;
  };
  std::vector<Case> cases = {
      {"", ""},
      {"Fattura n. 12 del 03/05/2024", "Fattura n. 12 del 03/05/2024"},
      {std::string("\0\x01\x1F\x7F", 4), std::string("\0\x01\x1F\x7F", 4)},
      {"caff\xE8 \x80" "5", "caffè €5"},
      {"\x93virgolette\x94 \x96 \x85", "“virgolette” – …"},
      // Bytes the code page leaves undefined: kept as the C1 controls.
      {"\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"},
      {"\xFF\xA0\xC0\xDF", "ÿ\u00A0Àß"},
      {"\xE0\xE8\xE9\xEC\xF2\xF9\xE0\xE8\xE9", "àèéìòùàèé"},
  };
  // Every byte of the code page alone: ASCII as it is, 0xA0-0xFF as
  // Latin-1, 0x80-0x9F from the code page's own table.
  const char32_t k80[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  for (int b = 0; b < 256; ++b) {
    const char32_t cp = b >= 0x80 && b < 0xA0 ? k80[b - 0x80] : static_cast<char32_t>(b);
    std::string utf8;
    if (cp < 0x80) {
      utf8 = std::string(1, static_cast<char>(cp));
    } else if (cp < 0x800) {
      utf8 = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
    } else {
      utf8 = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
              static_cast<char>(0x80 | (cp & 0x3F))};
    }
    cases.push_back({std::string(1, static_cast<char>(b)), utf8});
  }
  std::string all, allUtf8;
  for (const Case& c : std::vector<Case>(cases)) {
    all += c.bytes;
    allUtf8 += c.utf8;
  }
  cases.push_back({all, allUtf8});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Cp1252ToUtf8(c.bytes), c.utf8);
    for (size_t before : {1u, 7u, 8u, 9u, 16u}) {
      for (size_t after : {0u, 3u, 8u, 15u}) {
        const std::string pre(before, 'a'), post(after, 'z');
        EXPECT_EQ(Cp1252ToUtf8(pre + c.bytes + post), pre + c.utf8 + post) << before << " " << after;
        EXPECT_EQ(Cp1252ToUtf8(pre + c.bytes + pre + c.bytes + post), pre + c.utf8 + pre + c.utf8 + post);
      }
    }
  }
}

// The conversion a byte at a time, from the code points of the code page:
// what the wide paths of Cp1252ToUtf8 must give.
std::string Cp1252ByteByByte(std::string_view bytes) {
  static const char32_t k80[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    const char32_t cp = b >= 0x80 && b < 0xA0 ? k80[b - 0x80] : static_cast<char32_t>(b);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// Long texts of every mix (plain, accented, the 0x80-0x9F block, the five
// undefined bytes, all bytes) at every length up to a few blocks of the wide
// paths and at every start: the text, its measured length and the
// conversion into a given buffer (of exactly that length, nothing written
// past it, and of three bytes per byte) all agree with the byte-by-byte
// result, on each of the conversion's vector paths this processor has.
TEST(Cp1252Test, LongMixedTextsGiveTheByteByByteResult) {
  const std::vector<std::string> alphabets = {
      "abc def\r\n",
      "a\xE0\xE8\xE9\xEC\xF2\xF9 \xC8",
      "x\x80\x91\x92\x93\x94\x96\x85",
      "\x81\x8D\x8F\x90\x9D.",
      "\xA0\xBF\xC0\xFF\x7F\x00",
  };
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  uint64_t x = 7;
  const auto next = [&x] {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<size_t>(x >> 33);
  };
  std::vector<std::string> texts;
  for (size_t mix = 0; mix < 32; ++mix) {
    // Each text draws from the alphabets whose bit is set in `mix`, in runs.
    std::string text;
    while (text.size() < 300) {
      const size_t a = next() % 6;
      const std::string& from = a == 5 ? all : alphabets[a];
      if (a < 5 && !((mix >> a) & 1)) continue;
      for (size_t run = next() % 40; run > 0; --run) text += from[next() % from.size()];
    }
    texts.push_back(text);
  }
  texts.push_back(std::string(1000, 'q') + "\xE0" + std::string(999, 'q'));
  struct Widest {
    ~Widest() { LimitCp1252Vectors(Cp1252Vectors::kAvx512); }
  } restored;
  for (const Cp1252Vectors widest : {Cp1252Vectors::kAvx512, Cp1252Vectors::kSsse3, Cp1252Vectors::kNone}) {
    SCOPED_TRACE(static_cast<int>(widest));
    LimitCp1252Vectors(widest);
    for (const std::string& text : texts) {
      for (size_t start = 0; start < 17; ++start) {
        for (size_t n = 0; start + n <= text.size(); n += 1 + n / 16) {
          const std::string_view bytes = std::string_view(text).substr(start, n);
          const std::string want = Cp1252ByteByByte(bytes);
          ASSERT_EQ(Cp1252ToUtf8(bytes), want) << start << " " << n;
          ASSERT_EQ(Cp1252ToUtf8Size(bytes.data(), bytes.size()), want.size()) << start << " " << n;
          // Guard bytes after the room given: none may be written.
          std::string exact(want.size() + 64, '#');
          ASSERT_EQ(Cp1252ToUtf8Into(bytes.data(), bytes.size(), exact.data(), want.size()), want.size());
          ASSERT_EQ(exact, want + std::string(64, '#')) << start << " " << n;
          std::string roomy(3 * n, '\0');
          roomy.resize(Cp1252ToUtf8Into(bytes.data(), bytes.size(), roomy.data(), roomy.size()));
          ASSERT_EQ(roomy, want);
        }
      }
    }
  }
}

TEST(Cp1252Test, KnownCharacters) {
  struct Case {
    unsigned char byte;
    const char* utf8;
  };
  const std::vector<Case> cases = {
      {0x80, "€"}, {0x96, "–"}, {0x92, "’"},      {0xA0, "\u00A0"}, {0xB0, "°"},
      {0xE7, "ç"}, {0x8A, "Š"}, {0x9F, "Ÿ"},      {0x81, "\u0081"}, {0x9D, "\u009D"},
      {0xFF, "ÿ"}, {0x41, "A"},
  };
  for (const auto& c : cases) {
    const std::string utf8 = c.utf8;
    EXPECT_EQ(Cp1252ToUtf8(std::string(1, static_cast<char>(c.byte))), utf8) << int(c.byte);
    EXPECT_EQ(Utf8ToCp1252(utf8), std::string(1, static_cast<char>(c.byte))) << int(c.byte);
    EXPECT_EQ(Chr(c.byte), utf8);
  }
}

TEST(Cp1252Test, UnmappableAndInvalidBecomeQuestionMarks) {
  struct Case {
    std::string utf8;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"a\u4E2Db", "a?b"},             // CJK: not in the page
      {"\u0080", "?"},                 // C1 control the page gives to the euro
      {"x\xFFy", "x?y"},               // byte never valid in UTF-8
      {"\xC3", "?"},                   // truncated sequence
      {"\xC3(", "?("},                 // bad continuation: the next byte is kept
      {"\xC0\xAF", "??"},              // overlong "/"
      {"\xED\xA0\x80", "???"},         // surrogate
      {"\xF4\x90\x80\x80", "????"},    // past U+10FFFF
      {"\xF0\x9F\x98\x80!", "?!"},     // valid emoji, unmappable
      {"caffè €5", "caff\xE8 \x80" "5"},
  };
  for (const auto& c : cases) {
    std::string out;
    const bool exact = Utf8ToCp1252Exact(c.utf8, &out);
    EXPECT_EQ(out, c.bytes) << c.utf8;
    EXPECT_EQ(exact, c.bytes.find('?') == std::string::npos) << c.utf8;
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.bytes);
  }
  EXPECT_FALSE(IsValidUtf8("\xC3"));
  EXPECT_EQ(Asc("\u4E2D"), '?');
  EXPECT_EQ(Asc("\xFF"), '?');
  EXPECT_EQ(Asc(""), 0);
  EXPECT_EQ(Chr(-1), "");
  EXPECT_EQ(Chr(256), "");
}

// Code arithmetic as the barcode fonts use it: code -> char -> code.
TEST(Cp1252Test, ChrAscArithmetic) {
  EXPECT_EQ(Asc(Chr(Asc("5") + 17)), '5' + 17);
  EXPECT_EQ(Chr(48 + 4 * 2 + 1), "9");
  EXPECT_EQ(Asc("éx"), 0xE9);
}

TEST(TextTest, LengthCountsCharacters) {
  EXPECT_EQ(Len(""), 0u);
  EXPECT_EQ(Len("abc"), 3u);
  EXPECT_EQ(Len("perché €"), 8u);
  EXPECT_EQ(Len("a\xFF"), 2u);  // a broken byte is one character
}

TEST(TextTest, SubStrLeftRight) {
  struct Case {
    std::string s;
    long start;
    long count;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"àbcdé", 1, 2, "àb"},   {"àbcdé", 2, -1, "bcdé"}, {"àbcdé", 0, 2, "àb"},
      {"àbcdé", -2, -1, "dé"}, {"àbcdé", -1, 5, "é"},    {"àbcdé", -9, 2, "àb"},
      {"àbcdé", 5, 9, "é"},    {"àbcdé", 6, 1, ""},      {"àbcdé", 2, 0, ""},
      {"", 1, 1, ""},          {"a\xFF" "b", 2, 1, "\xFF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SubStr(c.s, c.start, c.count), c.expected) << c.s << " " << c.start << " " << c.count;
  }
  EXPECT_EQ(Left("però", 4), "però");
  EXPECT_EQ(Left("però", 3), "per");
  EXPECT_EQ(Left("però", 9), "però");
  EXPECT_EQ(Left("però", -1), "");
  EXPECT_EQ(Right("però", 1), "ò");
  EXPECT_EQ(Right("però", 9), "però");
  EXPECT_EQ(Right("però", 0), "");
}

TEST(TextTest, Padding) {
  EXPECT_EQ(PadR("città", 7), "città  ");
  EXPECT_EQ(PadL("città", 7), "  città");
  EXPECT_EQ(PadC("città", 8), " città  ");
  EXPECT_EQ(PadR("7", 3, "0"), "700");
  EXPECT_EQ(PadL("7", 3, "0"), "007");
  EXPECT_EQ(PadL("7", 3, "€x"), "€€7");
  EXPECT_EQ(PadL("7", 3, ""), "  7");
  // Too long: all three keep the left part.
  EXPECT_EQ(PadR("àbcdé", 3), "àbc");
  EXPECT_EQ(PadL("àbcdé", 3), "àbc");
  EXPECT_EQ(PadC("àbcdé", 3), "àbc");
  EXPECT_EQ(PadR("abc", 0), "");
  EXPECT_EQ(PadL("abc", -2), "");
}

TEST(TextTest, TrimOnlyBlanks) {
  EXPECT_EQ(AllTrim("  è x  "), "è x");
  EXPECT_EQ(RTrim("  x  "), "  x");
  EXPECT_EQ(LTrim("  x  "), "x  ");
  EXPECT_EQ(AllTrim("    "), "");
  EXPECT_EQ(AllTrim(""), "");
  EXPECT_EQ(AllTrim("\tx\r\n"), "\tx\r\n");
  EXPECT_EQ(RTrim("x\u00A0"), "x\u00A0");  // NBSP is not a blank
}

TEST(TextTest, CaseMapping) {
  struct Case {
    std::string lower;
    std::string upper;
  };
  const std::vector<Case> cases = {
      {"abcxyz", "ABCXYZ"},
      {"àèéìòù", "ÀÈÉÌÒÙ"},
      {"çñõþ", "ÇÑÕÞ"},
      {"ÿšœž", "ŸŠŒŽ"},
      {"0-9 .,€", "0-9 .,€"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Upper(c.lower), c.upper);
    EXPECT_EQ(Lower(c.upper), c.lower);
  }
  EXPECT_EQ(Upper("ß÷µ"), "ß÷µ");  // no single upper case in the page
  EXPECT_EQ(Lower("×"), "×");
  EXPECT_EQ(Upper("a\xFF" "b"), "A\xFF" "B");  // broken bytes pass through
}

TEST(TextTest, Search) {
  EXPECT_EQ(At("c", "àbcabc"), 3u);
  EXPECT_EQ(RAt("c", "àbcabc"), 6u);
  EXPECT_EQ(At("€", "10 € e 5 €"), 4u);
  EXPECT_EQ(RAt("€", "10 € e 5 €"), 10u);
  EXPECT_EQ(At("z", "abc"), 0u);
  EXPECT_EQ(At("", "abc"), 0u);
  EXPECT_EQ(RAt("", "abc"), 0u);
  EXPECT_EQ(At("abcd", "abc"), 0u);
}

TEST(TextTest, Changes) {
  EXPECT_EQ(StrTran("a.b.c", ".", ","), "a,b,c");
  EXPECT_EQ(StrTran("aaa", "a", "aa"), "aaaaaa");
  EXPECT_EQ(StrTran("città", "à", "a'"), "citta'");
  EXPECT_EQ(StrTran("abc", "", "x"), "abc");
  EXPECT_EQ(StrTran("abc", "b", ""), "ac");

  struct Case {
    std::string s;
    long start;
    long del;
    std::string insert;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"àbcdé", 2, 2, "XY", "àXYdé"}, {"àbcdé", 1, 0, "-", "-àbcdé"},
      {"àbcdé", 0, 1, "", "bcdé"},    {"àbcdé", 9, 3, "!", "àbcdé!"},
      {"àbcdé", 4, 9, "", "àbc"},     {"àbcdé", 2, -1, "_", "à_bcdé"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Stuff(c.s, c.start, c.del, c.insert), c.expected) << c.s << c.start << c.del;
  }
  EXPECT_EQ(Replicate("é-", 3), "é-é-é-");
  EXPECT_EQ(Replicate("x", 0), "");
  EXPECT_EQ(Space(3), "   ");
  EXPECT_EQ(Space(-1), "");
}

TEST(TextTest, XbaseComparisons) {
  struct Case {
    std::string left;
    std::string right;
    bool inexact;
    bool exact;
  };
  const std::vector<Case> cases = {
      {"ABCDEF", "ABC", true, false}, {"ABC", "ABCDEF", false, false},
      {"ABC", "", true, false},       {"", "", true, true},
      {"", "A", false, false},        {"ABC", "ABC", true, true},
      {"AB", "AB  ", true, false},    {"AB ", "AB", true, false},
      {"ABC", "ABD", false, false},   {"abc", "ABC", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EqualInexact(c.left, c.right), c.inexact) << "'" << c.left << "' = '" << c.right << "'";
    EXPECT_EQ(EqualExact(c.left, c.right), c.exact) << "'" << c.left << "' == '" << c.right << "'";
  }
}

}  // namespace
}  // namespace rt
