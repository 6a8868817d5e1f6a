#include "platform/db/key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "platform/rt/date.h"

namespace db {
namespace key_test {

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (const int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

bool KeyLess(const std::string& a, const std::string& b) {
  const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  return c < 0 || (c == 0 && a.size() < b.size());
}

TEST(Key, NumericBytesFollowTheSortableDoubleLayout) {
  struct Case {
    double value;
    std::string bytes;
  };
  const Case cases[] = {
      {0.0, Bytes({0x80, 0, 0, 0, 0, 0, 0, 0})},
      {-0.0, Bytes({0x80, 0, 0, 0, 0, 0, 0, 0})},
      {1.0, Bytes({0xBF, 0xF0, 0, 0, 0, 0, 0, 0})},
      {-1.0, Bytes({0x40, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
      {22.0, Bytes({0xC0, 0x36, 0, 0, 0, 0, 0, 0})},
      {std::numeric_limits<double>::quiet_NaN(), Bytes({0x80, 0, 0, 0, 0, 0, 0, 0})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeKey(c.value, 'N', 8), c.bytes) << c.value;
    EXPECT_EQ(EncodeSeekValue(c.value, 'N'), c.bytes) << c.value;
  }
  EXPECT_EQ(DecodeKey(EncodeKey(-1234.56, 'N', 8), 'N'), Value(-1234.56));
  EXPECT_EQ(DecodeKey(EncodeKey(0.0, 'N', 8), 'N'), Value(0.0));
  EXPECT_TRUE(IsNil(DecodeKey("short", 'N')));
}

TEST(Key, NumericOrderIsMemcmpOrder) {
  std::mt19937_64 gen(20240307);
  std::uniform_real_distribution<double> wide(-1e12, 1e12);
  std::uniform_int_distribution<int> small(-500, 500);
  std::vector<double> values = {0.0,   -0.0,  1e-300, -1e-300, 0.01, -0.01, 999.99, -999.99,
                                1e300, -1e300, std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()};
  for (int i = 0; i < 2000; ++i) values.push_back(i % 2 ? wide(gen) : small(gen) / 100.0);
  for (size_t i = 0; i + 1 < values.size(); i += 1) {
    for (size_t j = i + 1; j < std::min(values.size(), i + 40); ++j) {
      const double a = values[i], b = values[j];
      const std::string ka = EncodeKey(a, 'N', 8), kb = EncodeKey(b, 'N', 8);
      ASSERT_EQ(a < b, KeyLess(ka, kb)) << a << " vs " << b;
      ASSERT_EQ(a == b, ka == kb) << a << " vs " << b;
    }
  }
}

TEST(Key, DatesAreJulianDaysAndTheEmptyDateSortsFirst) {
  const rt::Date d = rt::Date::FromYmd(2024, 2, 29);
  EXPECT_EQ(EncodeKey(d, 'D', 8), EncodeKey(static_cast<double>(d.JulianDay()), 'N', 8));
  EXPECT_EQ(EncodeKey(rt::Date(), 'D', 8), EncodeKey(0.0, 'N', 8));
  EXPECT_TRUE(KeyLess(EncodeKey(rt::Date(), 'D', 8), EncodeKey(rt::Date::FromYmd(1, 1, 1), 'D', 8)));
  EXPECT_TRUE(KeyLess(EncodeKey(rt::Date::FromYmd(2023, 12, 31), 'D', 8), EncodeKey(d, 'D', 8)));
  EXPECT_EQ(DecodeKey(EncodeKey(d, 'D', 8), 'D'), Value(d));
  EXPECT_EQ(DecodeKey(EncodeKey(rt::Date(), 'D', 8), 'D'), Value(rt::Date()));
}

TEST(Key, CharacterKeysAreCodePageBytesPaddedOrCut) {
  struct Case {
    std::string text;
    int len;
    std::string bytes;
  };
  const Case cases[] = {
      {"AB", 5, "AB   "},
      {"ABCDEF", 3, "ABC"},
      {"", 2, "  "},
      {"€–’\u00a0n°", 6, "\x80\x96\x92\xA0n\xB0"},
      {"qqzzzççç", 8, "qqzzz\xE7\xE7\xE7"},
      {"Ω", 2, "? "},  // not in the code page
      {"x", 0, "x"},   // at least one byte
      {std::string(300, 'a'), 300, std::string(kMaxKeyLen, 'a')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeKey(c.text, 'C', c.len), c.bytes) << c.text;
  }
  EXPECT_EQ(EncodeKey(42.0, 'C', 3), "   ");  // another kind: the empty key
  EXPECT_EQ(DecodeKey("CITT\xC0  ", 'C'), Value(std::string("CITTÀ  ")));
}

TEST(Key, SeekValuesAreNotPadded) {
  EXPECT_EQ(EncodeSeekValue(std::string("BVF"), 'C'), "BVF");
  EXPECT_EQ(EncodeSeekValue(std::string("ROSSI "), 'C'), "ROSSI ");  // trailing blanks count
  EXPECT_EQ(EncodeSeekValue(std::string(""), 'C'), "");
  EXPECT_EQ(EncodeSeekValue(std::string("ç"), 'C'), "\xE7");
  EXPECT_EQ(EncodeSeekValue(std::string(300, 'z'), 'C').size(), static_cast<size_t>(kMaxKeyLen));
  const rt::Date d = rt::Date::FromYmd(2024, 1, 1);
  EXPECT_EQ(EncodeSeekValue(d, 'D'), EncodeKey(d, 'D', 8));
}

// Byte order is the collation: blank < digit < letter < lower case < 0xAF.
TEST(Key, CharacterCollationIsByteOrder) {
  const std::vector<std::string> ordered = {"", "         1", "     9", "    10", "0", "9", "A", "Z",
                                            "u", "z", "\u00af"};
  for (size_t i = 0; i + 1 < ordered.size(); ++i) {
    const std::string a = EncodeKey(ordered[i], 'C', 10), b = EncodeKey(ordered[i + 1], 'C', 10);
    EXPECT_TRUE(KeyLess(a, b)) << "'" << ordered[i] << "' < '" << ordered[i + 1] << "'";
  }
}

TEST(Key, Logical) {
  EXPECT_EQ(EncodeKey(true, 'L', 1), "T");
  EXPECT_EQ(EncodeKey(false, 'L', 1), "F");
  EXPECT_EQ(DecodeKey("T", 'L'), Value(true));
  EXPECT_EQ(EncodeKey(true, 'C', 1), "T");  // a logical tag stored as a character key
  EXPECT_EQ(EncodeSeekValue(false, 'C'), "F");
}

}  // namespace key_test
}  // namespace db
