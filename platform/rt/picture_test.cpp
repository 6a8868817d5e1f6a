#include "platform/rt/picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace rt {
namespace {

struct ParseCase {
  const char* picture;
  bool hasFunctions;
  const char* functions;
  const char* tmpl;
};

TEST(PictureTest, ParseSplitsFunctionBlockAtTheFirstBlank) {
  const ParseCase cases[] = {
      {"@E #,###.##", true, "E", "#,###.##"},
      {"@R", true, "R", ""},
      {"@RE  99", true, "RE", " 99"},
      {"@", true, "", ""},
      {"@ X", true, "", "X"},
      {"###.##", false, "", "###.##"},
      {"X@ R", false, "", "X@ R"},
      {"", false, "", ""},
  };
  for (const ParseCase& c : cases) {
    const Picture p = Picture::Parse(c.picture);
    EXPECT_EQ(p.hasFunctions, c.hasFunctions) << c.picture;
    EXPECT_EQ(p.functions, c.functions) << c.picture;
    EXPECT_EQ(p.tmpl, c.tmpl) << c.picture;
  }
  EXPECT_TRUE(Picture::Parse("@re 99").Has('R'));
  EXPECT_TRUE(Picture::Parse("@re 99").Has('e'));
  EXPECT_FALSE(Picture::Parse("@re 99").Has('9'));
  EXPECT_FALSE(Picture::Parse("R 99").Has('R'));
}

TEST(PictureTest, EditTemplateCharacters) {
  for (char c : std::string_view("ANX9!YL#")) EXPECT_TRUE(IsEditTemplateChar(c)) << c;
  for (char c : std::string_view("anxyl.,$*-/ @")) EXPECT_FALSE(IsEditTemplateChar(c)) << c;
  EXPECT_FALSE(IsEditTemplateChar('\0'));
}

TEST(PictureTest, DefaultTemplateOfAField) {
  struct Case {
    char type;
    int len, dec;
    const char* expected;
  };
  const Case cases[] = {
      {'C', 5, 0, "XXXXX"},   {'c', 2, 0, "XX"},  {'N', 10, 2, "#######.##"}, {'N', 5, 0, "#####"},
      {'N', 3, 2, ".##"},     {'N', 0, 0, ""},    {'C', 0, 0, ""},            {'C', -3, 0, ""},
      {'D', 8, 0, "@D"},      {'L', 1, 0, "L"},   {'M', 10, 0, ""},           {'N', 4, -1, "####"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefaultTemplate(c.type, c.len, c.dec), c.expected) << c.type << c.len << "." << c.dec;
  }
}

struct FormatCase {
  const char* picture;
  Value value;
  const char* expected;
};

void ExpectFormats(const std::vector<FormatCase>& cases, Separators seps = {}) {
  for (const FormatCase& c : cases) {
    EXPECT_EQ(Transform(c.value, c.picture, seps), c.expected) << "picture \"" << c.picture << "\"";
  }
}

TEST(TransformTest, NumbersRightAlignedWithSeparatorsAfterADigit) {
  ExpectFormats({
      {"#######.##", 1234.5, "   1234.50"},
      {"#######.##", 0.0, "      0.00"},
      {"#######.##", -1234.5, "  -1234.50"},
      {"#######.##", 1.005, "      1.01"},  // decimal-correct rounding
      {"#######.##", -0.001, "      0.00"},  // no "-0.00"
      {"9999999.99", 12.5, "     12.50"},
      {"#####", 12.5, "   13"},
      {"###", 0.4, "  0"},
      {".99", 0.25, ".25"},
      {"#,###,###.##", 1234567.891, "1,234,567.89"},
      {"#,###,###.##", 1234.0, "    1,234.00"},
      {"#,###,###.##", 12.0, "       12.00"},
      {"#,###,###.##", -234.0, "     -234.00"},  // the sign may take a blank ","
      {"#,###", 1000.0, "1,000"},
      {"999-99", 12345.0, "123-45"},
      {"###.## %", 12.5, " 12.50 %"},
      {"$$$$.99", 5.5, "$$$5.50"},
      {"*,***.99", 5.5, "****5.50"},
      {"", 12.5, "        12.50"},  // 10 integer digits and 2 decimals
  });
}

TEST(TransformTest, NumbersThatDoNotFitBecomeAsterisks) {
  ExpectFormats({
      {"#######.##", 12345678.0, "*******.**"},
      {"#######.##", -1234567.0, "*******.**"},  // no room for the sign
      {"#,###", -1234.0, "*****"},
      {"999-99", 123456.0, "***-**"},
      {".99", 5.5, ".**"},
      {"#####", 1e300, "*****"},
      {"#####", std::numeric_limits<double>::quiet_NaN(), "*****"},
      {"#####", std::numeric_limits<double>::infinity(), "*****"},
      {"@( ###", -120.0, "***"},
      {"@E #,###.##", 12345.0, "*****,**"},
  });
}

TEST(TransformTest, NumberFunctions) {
  ExpectFormats({
      {"@E #,###,###.##", 1234567.891, "1.234.567,89"},
      {"@E #######.##", -5.0, "     -5,00"},
      {"@E", 1234.5, "      1234,50"},
      {"@Z ###.##", 0.0, "      "},
      {"@Z ###.##", 0.004, "      "},  // zero once rounded
      {"@Z ###.##", 1.0, "  1.00"},
      {"@B ###.##", 5.0, "5.00  "},
      {"@B ###.##", -5.0, "-5.00 "},
      {"@X ####", -120.0, " 120 DB"},
      {"@X ####", 120.0, " 120"},
      {"@C ####", 120.0, " 120 CR"},
      {"@C ####", -120.0, "-120"},
      {"@C ####", 0.0, "   0"},
      {"@( #####", -120.0, " (120)"},
      {"@) #####", -120.0, " (120)"},
      {"@( #####", 120.0, "  120"},
      {"@ZB #,###.##", 1234.5, "1,234.50"},
  });
}

TEST(TransformTest, SeparatorsOfTheCaller) {
  ExpectFormats(
      {
          {"#######.##", 1234.5, "   1234,50"},
          {"#,###,###.##", 1234567.0, "1.234.567,00"},
          {"@E #,###.##", 1234.0, "1.234,00"},
      },
      Separators{',', '.'});
}

TEST(TransformTest, Text) {
  ExpectFormats({
      {"XXXXX", std::string("AB"), "AB   "},
      {"XXX", std::string("ABCDEF"), "ABC"},
      {"!!!XX", std::string("abcde"), "ABCde"},
      {"@! XXXXX", std::string("àbcdè"), "ÀBCDÈ"},
      {"@!", std::string("abc"), "ABC"},
      {"", std::string("abc"), "abc"},
      {"@R 999-9999", std::string("1234567"), "123-4567"},
      {"999-9999", std::string("1234567"), "123-567 "},  // without R the literal replaces a character
      {"@R 999-9999", std::string("12"), "12 -    "},
      {"@R XX€XX", std::string("abcd"), "ab€cd"},
      {"XXX", std::string("èé"), "èé "},  // widths count characters
      {"XXX", std::string("a\xff\xc3"), "a\xff\xc3"},  // a broken byte is one character
  });
}

TEST(TransformTest, DatesAndLogicals) {
  const Date d = Date::FromYmd(2024, 3, 15);
  ExpectFormats({
      {"@D", d, "15/03/24"},
      {"", d, "15/03/24"},
      {"99/99/99", d, "15/03/24"},
      {"99/99/9999", d, "15/03/2024"},
      {"@E 99.99.99", d, "15.03.24"},
      {"@D", Date(), "  /  /  "},
      {"99/99/9999", Date(), "  /  /    "},
      {"L", true, "V"},
      {"L", false, "F"},
      {"Y", true, "S"},
      {"Y", false, "N"},
      {"", true, "V"},
      {"@R [L]", true, "[V]"},
      {"LL", false, "F "},
      {"#######.##", Value{}, ""},
  });
}

TEST(TransformTest, MalformedPicturesNeverCrash) {
  const Value values[] = {Value{}, std::string("abc"), 12.5, -3.0, Date::FromYmd(2024, 1, 2), Date(), true};
  const char* pictures[] = {"@",  "@ ",   "@@@", "...", ",,,",   "@E",     "(",       "@(",     "",
                            ".",  ",.",   "@ (", "$",   "*.*",   "@R ...", "\xff\xfe", "@\xff 9", "-.-9",
                            "@X", "@( ", "9.9.9", "@D 9", "@B", "@Z", "@C"};
  for (const Value& v : values) {
    for (const char* p : pictures) {
      (void)Transform(v, p);
      const Picture pic = Picture::Parse(p);
      (void)TextToNumber(p, pic, ',', true);
      (void)TextToString(p, pic);
      (void)TextToLogical(p, pic);
      (void)TextToDate(p, pic);
    }
  }
}

// One character per template position: what the masked edit relies on.
TEST(TransformTest, NumberTextHasOneCharacterPerTemplatePosition) {
  std::mt19937 rng(7);
  const std::string alphabet = "9#$*.,-% X";
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> len(1, 14);
  std::uniform_real_distribution<double> magnitude(-7, 7);
  std::uniform_int_distribution<int> coin(0, 1);
  for (int i = 0; i < 3000; ++i) {
    std::string tmpl;
    for (int k = len(rng); k > 0; --k) tmpl += alphabet[pick(rng)];
    const double v = (coin(rng) ? -1 : 1) * std::pow(10.0, magnitude(rng));
    const std::string text = Transform(v, tmpl);
    ASSERT_EQ(Len(text), tmpl.size()) << "\"" << tmpl << "\" " << v << " -> \"" << text << "\"";
  }
}

struct NumberCase {
  const char* picture;
  const char* text;
  char decimalSep;
  std::optional<double> expected;
  bool nullable = false;
};

TEST(TextToNumberTest, Table) {
  const NumberCase cases[] = {
      {"#######.##", "1.234,56", ',', 1234.56},  // "." is skipped, "," lines up with the point
      {"#######.##", "   1234,50", ',', 1234.5},
      {"#######.##", "12", ',', 12},  // lined up with the end of the integer part
      {"#######.##", "", ',', 0},
      {"#######.##", "", ',', std::nullopt, true},
      {"#######.##", "   ", ',', std::nullopt, true},
      {"#######.##", "abc", ',', 0},
      {"#######.##", ",5", ',', 0.5, true},
      {"#######.##", "1234.56", '.', 1234.56},
      {"#######.##", "12,345", ',', 12.345},  // decimals past the template are kept
      {"####.##", "1.234,56", ',', 1234.56},   // more places than the template: no digit lost
      {"#######.##", "-5", ',', -5},
      {"#######.##", "  -1.234,50", ',', -1234.5},
      {"##-##", "12-34", ',', 1234},      // the template's own "-"
      {"##-##", "-12-34", ',', -1234},    // one "-" more than the template
      {"###-##", "-5", ',', -5},          // a "-" at a digit position
      {"@X ####", "120 DB", ',', -120},
      {"@X", "120DB", ',', -120},
      {"@X", "-7", ',', -7},              // empty template: the text's number
      {"@X ####", "120", ',', 120},
      {"@( #####", "(120)", ',', -120},
      {"@) #####", "( 120 )", ',', -120},
      {"@C #####", "120CR", ',', 120},
      {"@C #####", "120 CR", ',', 120},
      {"@c #####", "120CR", ',', 120},    // the function block counts without case
      {"#####", "120CR", ',', 120},        // without C "CR" is skipped as any letter
      {"@D", "12/03/24", ',', 120324},
      {"", "1,5", ',', 1.5},
      {"", "1.5", '.', 1.5},
      {"", "", ',', std::nullopt, true},
      {"@E #,###.##", "1.234,56", ',', 1234.56},
      // An integer edit reads its text with a separator added after it.
      {"######", "    42,", ',', 42},
      {"######", "      ,", ',', std::nullopt, true},
      {"######", "      ,", ',', 0},
  };
  for (const NumberCase& c : cases) {
    const std::optional<double> got = TextToNumber(c.text, Picture::Parse(c.picture), c.decimalSep, c.nullable);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.picture << " / \"" << c.text << "\"";
    if (got) {
      EXPECT_EQ(*got, *c.expected) << c.picture << " / \"" << c.text << "\"";
    }
  }
  EXPECT_FALSE(std::signbit(*TextToNumber("-0", Picture::Parse("###"), ',')));
}

// What Transform shows, the reader gives back.
TEST(TextToNumberTest, ReadsBackWhatTransformShows) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<long long> cents(-99999999, 99999999);
  const char* pictures[] = {"#######.##", "@E #,###,###.##", "@X #######.##", "@( ########.##", "@C #######.##",
                            "@B #,###,###.##"};
  for (int i = 0; i < 2000; ++i) {
    const double v = static_cast<double>(cents(rng)) / 100;
    for (const char* p : pictures) {
      const std::string shown = Transform(v, p, Separators{',', '.'});
      const std::optional<double> back = TextToNumber(shown, Picture::Parse(p), ',');
      ASSERT_TRUE(back.has_value());
      ASSERT_EQ(*back, Round(v, 2)) << p << " \"" << shown << "\"";
    }
  }
}

TEST(TextToStringTest, Table) {
  struct Case {
    const char* picture;
    const char* text;
    const char* expected;
    bool nullable = false;
  };
  const Case cases[] = {
      {"@R 999-9999", "123-4567", "1234567"},
      {"999-9999", "123-4567", "123-4567"},  // without R the dashes stay
      {"@r 99-99", "12-34", "1234"},
      {"@R 99-99", "12-345", "12345"},       // a tail past the template is kept
      {"@R 99-99", "1", "1"},
      {"@R XX€XX", "ab€cd", "abcd"},
      {"@R", "abc", "abc"},                  // no template: nothing to drop
      {"@R x-x", "a-b", "ab"},              // the reader compares the template without case
      {"XXX", "   ", "   "},
      {"XXX", "   ", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextToString(c.text, Picture::Parse(c.picture), c.nullable), c.expected) << c.picture << " / " << c.text;
  }
}

TEST(TextToLogicalTest, Table) {
  struct Case {
    const char* picture;
    const char* text;
    bool expected;
  };
  const Case cases[] = {
      {"L", "T", true},      {"L", "t", true},       {"L", "Y", true},      {"L", "y", true},
      {"L", ".T.", false},   {"L", "F", false},      {"L", "N", false},     {"L", "V", true},
      {"L", "S", true},      {"L", "", false},       {"L", "TRUE", true},  // the first character only
      {"@L", "TRUE", true},  {"@L", "yes", true},    {"@L", ".t.", true},   {"@L", "TRU", false},
      {"@L", "vero", true},  {"Y", "S", true},       {"Y", "T", false},     {"Y", "V", true},
      {"Y", "N", false},     {"@R [Y]", "[S]", true}, {"@R [Y]", "[N]", false}, {"@R [Y]", "S", false},
      {"", "", false},       {"", "VERO", true},     {"", "si", true},      {"", "T", false},
      {"", "FALSO", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextToLogical(c.text, Picture::Parse(c.picture)), c.expected) << c.picture << " / " << c.text;
  }
  for (const char* p : {"L", "Y", "@R [L]", ""}) {
    for (bool b : {true, false}) EXPECT_EQ(TextToLogical(Transform(b, p), Picture::Parse(p)), b) << p;
  }
}

TEST(TextToDateTest, Table) {
  const Date d = Date::FromYmd(2024, 3, 15);
  EXPECT_EQ(TextToDate("15/03/24", Picture::Parse("@D")), d);
  EXPECT_EQ(TextToDate(" 15/03/2024 ", Picture::Parse("@E")), d);
  EXPECT_EQ(TextToDate("15/03/57", Picture::Parse("99/99/99")), Date::FromYmd(1957, 3, 15));
  EXPECT_TRUE(TextToDate("  /  /  ", Picture::Parse("@D")).IsEmpty());
  EXPECT_TRUE(TextToDate("", Picture::Parse("@D")).IsEmpty());
  EXPECT_TRUE(TextToDate("31/02/24", Picture::Parse("@D")).IsEmpty());
  EXPECT_TRUE(TextToDate("garbage", Picture::Parse("@D")).IsEmpty());
  EXPECT_EQ(TextToDate(Transform(d, "@D"), Picture::Parse("@D")), d);
}

TEST(TextToValueTest, DispatchesOnTypeAndNullable) {
  EXPECT_EQ(TextToValue("1.234,56", "#######.##", "N", ','), Value(1234.56));
  EXPECT_EQ(TextToValue("12", "#######.##", "n", ','), Value(12.0));
  EXPECT_EQ(TextToValue("", "#######.##", "N", ','), Value(0.0));
  EXPECT_EQ(TextToValue("", "#######.##", "N0", ','), Value());
  EXPECT_EQ(TextToValue("12-34", "@R 99-99", "C", ','), Value(std::string("1234")));
  EXPECT_EQ(TextToValue("   ", "XXX", "C0", ','), Value(std::string()));
  EXPECT_EQ(TextToValue("T", "L", "L", ','), Value(true));
  EXPECT_EQ(TextToValue("15/03/24", "@D", "D", ','), Value(Date::FromYmd(2024, 3, 15)));
  EXPECT_EQ(TextToValue("x", "X", "M", ','), Value());
  EXPECT_EQ(TextToValue("x", "X", "", ','), Value());
}

}  // namespace
}  // namespace rt
