/*
 * Types dates key by key into a real date field and compares the date it ends on, with and without
 * the separator filter.
 */
#include "duedates/date_typing.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QTest>

namespace duedates {
namespace {

QDate Typed(const char* keys, bool accept) {
  QDateEdit edit;
  edit.setCalendarPopup(true);
  edit.setDisplayFormat("dd/MM/yyyy");
  // Digits that go astray leave this date showing: unfiltered, 15/03/2027 changes only the day and
  // stays in December 2026.
  edit.setDate(QDate(2026, 12, 14));
  if (accept) AcceptTypedSeparators(&edit);
  edit.show();
  edit.setFocus();
  edit.setSelectedSection(QDateTimeEdit::DaySection);
  QTest::keyClicks(&edit, keys);
  return edit.date();
}

TEST(DateTypingTest, ADateTypedWithSeparatorsKeepsItsMonthAndYear) {
  // Without the filter the field moves past the month: the case the filter is for.
  EXPECT_EQ(Typed("15/03/2027", false), QDate(2026, 12, 15));
  // The entry without separators checks that the filter leaves plain digits alone.
  const struct {
    const char* keys;
    QDate date;
  } cases[] = {
      {"15/03/2027", QDate(2027, 3, 15)},
      {"31/01/2027", QDate(2027, 1, 31)},
      {"15032027", QDate(2027, 3, 15)},
      {"28-02-2028", QDate(2028, 2, 28)},
      {"01.12.2026", QDate(2026, 12, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(Typed(c.keys, true), c.date);
  }
}

}  // namespace
}  // namespace duedates
