#include "ui/date_typing.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QTest>

namespace ui {
namespace {

QDate Typed(const char* keys, bool accept, QDate shown = QDate(2026, 12, 14)) {
  QDateEdit edit;
  edit.setCalendarPopup(true);
  edit.setDisplayFormat("dd/MM/yyyy");
  edit.setDate(shown);
  if (accept) AcceptTypedDates(&edit);
  edit.show();
  edit.setFocus();
  edit.setSelectedSection(QDateTimeEdit::DaySection);
  QTest::keyClicks(&edit, keys);
  return edit.date();
}

TEST(DateTypingTest, ADateTypedWithSeparatorsKeepsItsMonthAndYear) {
  // Without the filter the field moves past the month: the case the filter is for.
  EXPECT_EQ(Typed("15/03/2027", false), QDate(2026, 12, 15));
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

TEST(DateTypingTest, ADayTheShownMonthLacksIsKeptOnceTheWholeDateIsTyped) {
  // The field cuts the day to the month and year it shows while they are typed.
  EXPECT_EQ(Typed("29022028", false), QDate(2028, 2, 28));
  const struct {
    const char* keys;
    QDate shown;
    QDate date;
  } cases[] = {
      {"29/02/2028", QDate(2026, 12, 14), QDate(2028, 2, 29)},
      {"29022028", QDate(2026, 12, 14), QDate(2028, 2, 29)},
      {"31/03/2027", QDate(2027, 2, 10), QDate(2027, 3, 31)},
      {"30/04/2027", QDate(2027, 2, 10), QDate(2027, 4, 30)},
      // A date that does not exist is not invented: the field keeps what it can show.
      {"29/02/2027", QDate(2026, 12, 14), QDate(2027, 2, 28)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(Typed(c.keys, true, c.shown), c.date);
  }
}

}  // namespace
}  // namespace ui
