#include "platform/rt/typed_number.h"

#include <gtest/gtest.h>

namespace rt {
namespace {

TEST(TypedNumberTest, PointIsDecimalUntilACommaMakesItGrouping) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"0.25", 0.25},   {"1,5", 1.5},      {"1.234,5", 1234.5}, {"1.5", 1.5},           {" 12 ", 12.0},
      {"-0,5", -0.5},   {"1.234", 1.234},  {"1.234.567,8", 1234567.8}, {",5", 0.5},
      {"", std::nullopt}, {"abc", std::nullopt}, {"1.2.3", std::nullopt}, {"12.34,5", std::nullopt},
      {"1,2,3", std::nullopt}, {"1,5x", std::nullopt}, {"-", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<double> v = ReadTypedNumber(c.text);
    ASSERT_EQ(v.has_value(), c.value.has_value());
    if (v) { EXPECT_DOUBLE_EQ(*v, *c.value); }
  }
  EXPECT_EQ(TypedNumberText("0.25"), "0,25");
  EXPECT_EQ(TypedNumberText("1.234,5"), "1.234,5");
}

}  // namespace
}  // namespace rt
