#include "platform/db/field_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/rt/number.h"

namespace field_codec_test {

using db::FieldSpec;
using db::Value;

struct EncodeCase {
  FieldSpec spec;
  Value value;
  std::string bytes;  // expected stored bytes; empty = refused
};

TEST(FieldCodec, EncodesIntoTheFieldWidth) {
  const EncodeCase cases[] = {
      {{"A", 'C', 5, 0}, std::string("abc"), "abc  "},
      {{"A", 'C', 3, 0}, std::string("abcdef"), "abc"},
      {{"A", 'C', 4, 0}, std::string("€àçx"), "\x80\xE0\xE7x"},
      {{"A", 'C', 3, 0}, std::string("a😀b"), "a?b"},
      {{"A", 'C', 2, 0}, std::string("é😀x"), "\xE9?"},  // cut in characters, not bytes
      {{"A", 'C', 3, 0}, Value(), "   "},
      {{"N", 'N', 6, 2}, 999.99, "999.99"},
      {{"N", 'N', 6, 2}, 1.005, "  1.01"},
      {{"N", 'N', 6, 2}, -2.675, " -2.68"},
      {{"N", 'N', 5, 0}, 2.5, "    3"},
      {{"N", 'N', 5, 0}, -2.5, "   -3"},
      {{"N", 'N', 3, 0}, -0.4, "  0"},
      {{"N", 'N', 10, 3}, 0.0004, "     0.000"},
      {{"N", 'N', 6, 2}, -99.99, "-99.99"},
      {{"N", 'N', 6, 2}, 1000.0, ""},
      {{"N", 'N', 6, 2}, 999.995, ""},  // rounds to 1000.00: does not fit
      {{"N", 'N', 6, 2}, -100.0, ""},
      {{"N", 'N', 4, 0}, std::numeric_limits<double>::quiet_NaN(), ""},
      {{"N", 'N', 4, 0}, std::numeric_limits<double>::infinity(), ""},
      {{"N", 'N', 4, 0}, Value(), "    "},
      {{"F", 'F', 10, 2}, 1.2, "      1.20"},
      {{"D", 'D', 8, 0}, rt::Date::FromYmd(2024, 2, 29), "20240229"},
      {{"D", 'D', 8, 0}, rt::Date(), "        "},
      {{"L", 'L', 1, 0}, true, "T"},
      {{"L", 'L', 1, 0}, false, "F"},
      {{"M", 'M', 10, 0}, 12.0, "        12"},
      {{"M", 'M', 4, 0}, 258.0, std::string("\x02\x01\x00\x00", 4)},
      {{"M", 'M', 10, 0}, Value(), "          "},
      // Wrong kinds of value are refused, never stored as something else.
      {{"A", 'C', 3, 0}, 1.0, ""},
      {{"N", 'N', 3, 0}, std::string("1"), ""},
      {{"D", 'D', 8, 0}, std::string("20240101"), ""},
      {{"L", 'L', 1, 0}, 1.0, ""},
      {{"M", 'M', 10, 0}, std::string("text"), ""},
  };
  for (const EncodeCase& c : cases) {
    std::string out = "untouched";
    const db::Status s = db::EncodeField(c.spec, c.value, &out);
    SCOPED_TRACE(c.spec.name + " " + std::string(1, c.spec.type) + std::to_string(c.spec.len) + " -> [" + c.bytes +
                 "]");
    if (c.bytes.empty()) {
      EXPECT_TRUE(s.IsInvalidArgument()) << s.ToString();
      EXPECT_EQ(out, "untouched");
    } else {
      ASSERT_TRUE(s.ok()) << s.ToString();
      EXPECT_EQ(out, c.bytes);
    }
  }
}

TEST(FieldCodec, OverflowMessageNamesTheField) {
  std::string out;
  const db::Status s = db::EncodeField({"PREZZO", 'N', 6, 2}, 12345.0, &out);
  EXPECT_TRUE(s.IsInvalidArgument());
  EXPECT_NE(s.message().find("PREZZO"), std::string::npos);
  EXPECT_EQ(s.message().find('*'), std::string::npos);
}

// Stored numbers are what Str() writes for them in every width and scale:
// decimals of as many places as the field keeps (most amounts), of more,
// whole numbers, and doubles no decimal gives back exactly.
TEST(FieldCodec, NumbersEncodeAsStrFormatsThem) {
  std::mt19937_64 rng(11);
  std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 1.005, 2.675, -2.675, 0.1 + 0.2, 1.0 / 3, 1e-7, -1e-9,
                                123456789012.5, 999.995, 4503599627370495.0, -4503599627370497.0};
  for (int i = 0; i < 20000; ++i) {
    const double scale = std::pow(10.0, static_cast<double>(rng() % 8));
    const double whole = static_cast<double>(static_cast<int64_t>(rng() % 2000000001) - 1000000000);
    values.push_back(i % 3 == 0 ? whole / scale : whole / scale + static_cast<double>(rng() % 1000) / 7.0);
  }
  for (const double x : values) {
    const int len = 1 + static_cast<int>(rng() % 20);
    const int dec = len > 2 ? static_cast<int>(rng() % (len - 1)) : 0;
    const std::string want = rt::Str(x, len, dec);
    std::string out;
    const db::Status s = db::EncodeField({"N", 'N', len, dec}, x, &out);
    if (want.find('*') != std::string::npos) {
      EXPECT_TRUE(s.IsInvalidArgument()) << x << " N " << len << "." << dec << ": " << out;
    } else {
      ASSERT_TRUE(s.ok()) << x << " N " << len << "." << dec << ": " << s.ToString();
      ASSERT_EQ(out, want) << x << " N " << len << "." << dec;
    }
  }
}

TEST(FieldCodec, ForeignBinaryTypesAreReadOnly) {
  std::string out;
  EXPECT_TRUE(db::EncodeField({"I", 'I', 4, 0}, 1.0, &out).IsNotSupported());
  EXPECT_TRUE(db::EncodeField({"T", 'T', 8, 0}, rt::Date::Today(), &out).IsNotSupported());
}

struct DecodeCase {
  FieldSpec spec;
  std::string bytes;
  Value value;
};

TEST(FieldCodec, DecodesStoredBytes) {
  const DecodeCase cases[] = {
      {{"A", 'C', 5, 0}, "ab   ", std::string("ab   ")},
      {{"A", 'C', 4, 0}, "\x80\xE0\xE7x", std::string("€àçx")},
      {{"N", 'N', 6, 2}, "      ", 0.0},
      {{"N", 'N', 6, 2}, " 12.50", 12.5},
      {{"N", 'N', 6, 2}, "-99.99", -99.99},
      {{"N", 'N', 6, 0}, "******", 0.0},
      {{"F", 'F', 10, 2}, "      1.23", 1.23},
      {{"D", 'D', 8, 0}, "19601101", rt::Date::FromYmd(1960, 11, 1)},
      {{"D", 'D', 8, 0}, "        ", rt::Date()},
      {{"D", 'D', 8, 0}, "20241301", rt::Date()},
      {{"L", 'L', 1, 0}, "T", true},
      {{"L", 'L', 1, 0}, "t", true},
      {{"L", 'L', 1, 0}, "Y", true},
      {{"L", 'L', 1, 0}, "y", true},
      {{"L", 'L', 1, 0}, "F", false},
      {{"L", 'L', 1, 0}, "?", false},
      {{"L", 'L', 1, 0}, " ", false},
      {{"M", 'M', 10, 0}, "       459", 459.0},
      {{"M", 'M', 10, 0}, "          ", 0.0},
      {{"M", 'M', 4, 0}, std::string("\x08\x00\x00\x00", 4), 8.0},
      {{"I", 'I', 4, 0}, std::string("\xFE\xFF\xFF\xFF", 4), -2.0},
      {{"B", 'B', 8, 0}, std::string("\x00\x00\x00\x00\x00\x00\xF8\x3F", 8), 1.5},
      {{"Y", 'Y', 8, 0}, std::string("\x10\x27\x00\x00\x00\x00\x00\x00", 8), 1.0},
      // Julian day 2460000 = 24/02/2023, plus some milliseconds.
      {{"T", 'T', 8, 0}, std::string("\x60\x89\x25\x00\x10\x27\x00\x00", 8), rt::Date::FromYmd(2023, 2, 24)},
      {{"T", 'T', 8, 0}, std::string(8, '\0'), rt::Date()},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.spec.name + " [" + c.bytes + "]");
    EXPECT_EQ(db::DecodeField(c.spec, c.bytes), c.value);
  }
}

TEST(FieldCodec, RoundTripsThroughTheStoredForm) {
  const std::pair<FieldSpec, Value> cases[] = {
      {{"A", 'C', 300, 0}, std::string(300, 'x')},
      {{"A", 'C', 8, 0}, std::string("n° 1 –  ")},
      {{"N", 'N', 13, 2}, 1234567890.12},
      {{"N", 'N', 20, 5}, -1.00001},
      {{"D", 'D', 8, 0}, rt::Date::FromYmd(1957, 1, 1)},
      {{"L", 'L', 1, 0}, true},
  };
  for (const auto& [spec, value] : cases) {
    std::string bytes;
    ASSERT_TRUE(db::EncodeField(spec, value, &bytes).ok());
    ASSERT_EQ(bytes.size(), static_cast<size_t>(spec.len));
    EXPECT_EQ(db::DecodeField(spec, bytes), value) << spec.name << spec.type << spec.len;
  }
}

}  // namespace field_codec_test

namespace db {
namespace {

// Numeric fields decode to exactly what rt::Val reads from the same bytes,
// however they are laid out: the usual right-aligned figures, long ones,
// tiny fractions, signs, blanks, stray characters.
TEST(FieldCodec, NumbersDecodeExactlyAsValReadsThem) {
  const FieldSpec spec{"N", 'N', 20, 5};
  std::vector<std::string> texts = {
      "",          "   ",         "-",          ".",           "-0",        "-0.000",   "0.1",
      "  123.45",  "-12.5",       "1.",         "-.5",         ".5",        "007",      "1e5",
      "+3",        "1,5",         "12 3",       "1.2.3",       "\t4",       "12345678901234.5",
      "1234567890123456", "999999999999999", "0.0000000000000000000001", "0.00000000000000000000001",
      "0.30000000000000004",      "9007199254740993", "  -0.01",  "*****",
  };
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    // Random figures as a writer lays them out, in every width and scale.
    const int width = 1 + static_cast<int>(rng() % 20);
    const int decimals = width > 2 ? static_cast<int>(rng() % (width - 1)) : 0;
    const double x = static_cast<double>(static_cast<int64_t>(rng() % 2000000000001) - 1000000000000) /
                     std::pow(10.0, static_cast<double>(rng() % 12));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, x);
    texts.push_back(buf);
  }
  for (const std::string& t : texts) {
    const Value v = DecodeField(spec, t, 0x03);
    const double want = rt::Val(t);
    ASSERT_EQ(std::memcmp(&std::get<double>(v), &want, sizeof want), 0) << "\"" << t << "\"";
  }
}

}  // namespace
}  // namespace db
