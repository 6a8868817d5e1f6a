/*
 * Table-driven checks of the number helpers, centred on the cases where rounding, the sign or a
 * default decides the text.
 */
#include "base/nstr.h"

#include <gtest/gtest.h>

namespace nstr_test {

TEST(NstrTest, Cases) {
  struct Case {
    double value;
    int kind, decimals;
    bool showZero, price, quantity;
    const char* want;
  };
  // The first 1.5 gives "2" because kind 5 has no decimals, whatever the switches say. 1.005 is
  // stored slightly below its decimal value, yet must give "1,01", since rounding works on the
  // decimal value.
  const Case cases[] = {
      {1234.5, 1, 2, false, false, false, "1.234,50"},
      {0, 1, 2, true, false, false, "0,00"},
      {0, 0, 0, true, false, false, "0"},
      {0, 1, 2, false, false, false, ""},
      {0.001, 1, 2, false, false, false, ""},   // rounds to zero
      {-0.001, 1, 2, true, false, false, "0,00"},
      {999, 0, 0, false, false, false, "999"},
      {1000, 0, 0, false, false, false, "1.000"},
      {-1234.5, 2, 2, false, false, false, "-1.234,50"},
      {-1234.5, 0, 0, false, false, false, "-1.235"},  // half away from zero
      {1.005, 3, 2, false, false, false, "1,01"},
      {1234567.891, 3, 3, false, false, false, "1.234.567,891"},
      // decimals 9: chosen by the kind and the switches
      {1.5, 5, 9, false, true, true, "2"},
      {1.5, 0, 9, false, false, false, "2"},
      {1.5, 0, 9, false, false, true, "1,50"},
      {1.5, 1, 9, false, false, false, "1,50000"},
      {1.5, 1, 9, false, true, false, "1,50"},
      {1.5, 7, 9, false, false, false, "1,50"},
      {0, 1, 9, true, false, false, "0,00000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shell::NSTR(c.value, c.kind, c.decimals, c.showZero, c.price, c.quantity), c.want)
        << c.value << " kind " << c.kind << " dec " << c.decimals;
  EXPECT_EQ(shell::NSTR(12.0), "12");  // arguments left out count as 0 and false
}

TEST(N0trimTest, Cases) {
  struct Case {
    double value;
    int width;
    const char* want;
  };
  // 0.1 + 0.2 is a little more than 0.3; at 8 decimals the excess is gone and the zeros are
  // trimmed. A width of 3 leaves the six digits of 123456 uncut.
  const Case cases[] = {
      {22, 0, "22"}, {22.5, 0, "22.5"}, {0.1 + 0.2, 0, "0.3"}, {-3.25, 0, "-3.25"},
      {0, 0, "0"},   {22, 5, "   22"},  {123456, 3, "123456"}, {1.000000001, 0, "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(shell::N0TRIM(c.value, c.width), c.want) << c.value;
}

TEST(ModuloTest, Cases) {
  struct Case {
    double n, m, want;
  };
  // The result takes the divisor's sign: -7 is 3 times -3 plus 2, so the answer is 2, where C's
  // fmod gives -1. For the long numbers, 21 turns into 97 - 21 = 76 when n is negative.
  const Case cases[] = {
      {-7, 3, 2}, {7, -3, -2}, {7, 0, 7}, {7, 3, 1}, {-7, -3, -1}, {6, 3, 0},
      {12345678901, 97, 21}, {-12345678901, 97, 76},
  };
  for (const Case& c : cases) EXPECT_EQ(shell::MODULO(c.n, c.m), c.want) << c.n << " mod " << c.m;
}

TEST(PiumenoTest, Cases) {
  EXPECT_EQ(shell::PIUMENO(1, 2), "+");
  EXPECT_EQ(shell::PIUMENO(2, 1), "-");
  // The two values differ as doubles but are equal once rounded to 8 decimals.
  EXPECT_EQ(shell::PIUMENO(0.3, 0.1 + 0.2), "");
  EXPECT_EQ(shell::PIUMENO(-1, -1), "");
}

}  // namespace nstr_test
