#include "ui/timesle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QTest>
#include <string>
#include <vector>

namespace ui {
namespace timesle_test {

TEST(DurationValidTest, Normalises) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"", "00:00"},         {"08:30", "08:30"},    {"12:34:56", "12:34"}, {"8:30", "08:00"},
      {"1 :30", "10:00"},    {"1 ", "10:00"},       {"99:99", "99:59"},    {"ab:cd", "00:00"},
      {"7", "07:00"},        {"09000", "09:00"},    {" 5:07", "05:07"},    {"-5:-3", "00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(DURATIONVALID(c.text, 2), c.expected) << "[" << c.text << "]";
  EXPECT_EQ(DURATIONVALID("1234:5", 3), "123:00");
  EXPECT_EQ(DURATIONVALID("500:10", 3), "500:10");
  EXPECT_EQ(DURATIONVALID("5000:10", 3), "500:00");  // minutes at fixed places
}

struct KeyCase {
  const char* start;
  int caret;
  std::vector<int> keys;  // Qt key codes; digits as '0'..'9'
  const char* shown;
  int caretAfter;
};

TEST(TimesleTest, KeysTypeOverDigitsAndStepOverTheColon) {
  const std::vector<KeyCase> cases = {
      {"00:00", 0, {'9', '7'}, "23:00", 3},            // 9 -> 2, then 7 -> 3 after a 2
      {"00:00", 0, {'1', '9'}, "19:00", 3},            // after 0 or 1 any second digit
      {"09:00", 0, {'2'}, "29:00", 1},                 // only the digit typed is limited
      {"00:00", 3, {'8', '9'}, "00:59", 5},            // first minute digit at most 5
      {"12:34", 2, {'7'}, "12:34", 3},                 // over the colon: lost, caret on
      {"12:34", 5, {'7'}, "12:34", 5},                 // past the end: nothing visible
      {"12:34", 3, {Qt::Key_Backspace}, "10:34", 1},   // after the colon: the second hour digit
      {"12:34", 0, {Qt::Key_Backspace}, "12:34", 0},   // nothing before the caret
      {"12:34", 5, {Qt::Key_Backspace}, "12:30", 4},
      {"12:34", 1, {Qt::Key_Delete}, "10:34", 3},      // then over the colon
      {"12:34", 3, {Qt::Key_Space}, "12:04", 4},
      {"12:34", 2, {Qt::Key_Up, Qt::Key_Down}, "12:34", 2},
  };
  for (const KeyCase& c : cases) {
    TIMESLE edit;
    edit.SetValue(c.start);
    edit.setCursorPosition(c.caret);
    for (const int key : c.keys) {
      if (key >= '0' && key <= '9') {
        QTest::keyClick(&edit, static_cast<char>(key));
      } else {
        QTest::keyClick(&edit, static_cast<Qt::Key>(key));
      }
    }
    EXPECT_EQ(edit.text().toStdString(), c.shown) << c.start << " at " << c.caret;
    EXPECT_EQ(edit.cursorPosition(), c.caretAfter) << c.start << " at " << c.caret;
  }
}

TEST(TimesleTest, FocusSelectsHoursAndLeavingNormalisesAChange) {
  TIMESLE edit;
  edit.SetValue("8:30");
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(&edit, &in);
  EXPECT_EQ(edit.selectedText().toStdString(), "8:");

  // Leaving without a change keeps even an unnormalised value.
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(&edit, &out);
  EXPECT_EQ(edit.Value(), "8:30");
  EXPECT_FALSE(edit.ValueChanged());

  edit.SetValue("08:30");
  QApplication::sendEvent(&edit, &in);
  QTest::keyClick(&edit, '1');  // replaces the first hour digit
  EXPECT_EQ(edit.text().toStdString(), "18:30");
  EXPECT_TRUE(edit.Modified());
  edit.setCursorPosition(5);
  QTest::keyClicks(&edit, "x");  // the line edit's own: stays until normalised
  EXPECT_EQ(edit.text().toStdString(), "18:30x");
  QApplication::sendEvent(&edit, &out);
  EXPECT_EQ(edit.Value(), "18:30");
  EXPECT_TRUE(edit.ValueChanged());
  EXPECT_EQ(edit.text().toStdString(), "18:30");
  EXPECT_FALSE(edit.hasSelectedText());
  EXPECT_EQ(edit.cursorPosition(), 0);
}

}  // namespace timesle_test
}  // namespace ui
