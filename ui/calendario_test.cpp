#include "ui/calendario.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QDate>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace ui {
namespace calendario_test {

const rt::Date kStart = rt::Date::FromYmd(2024, 3, 15);

TEST(CalendarioTest, NuovaDataReturnsTheSelectedDay) {
  CALENDARIO dialog(nullptr, kStart);
  EXPECT_TRUE(dialog.windowTitle().isEmpty());
  EXPECT_EQ(dialog.NuovaDataButton()->text(), "Nuova data");
  EXPECT_EQ(dialog.AnnullaButton()->text(), "Chiudi");
  EXPECT_EQ(dialog.DATA()->selectedDate(), QDate(2024, 3, 15));
  dialog.show();
  QTest::mouseClick(dialog.NuovaDataButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.DGODATA(), kStart);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.isVisible());

  CALENDARIO other(nullptr, kStart);
  other.show();
  other.DATA()->setSelectedDate(QDate(2024, 4, 2));
  QTest::mouseClick(other.NuovaDataButton(), Qt::LeftButton);
  EXPECT_EQ(other.DGODATA(), rt::Date::FromYmd(2024, 4, 2));
}

TEST(CalendarioTest, ChiudiAndEscapeReturnNoDate) {
  CALENDARIO dialog(nullptr, kStart);
  dialog.show();
  dialog.DATA()->setSelectedDate(QDate(2024, 3, 20));
  QTest::mouseClick(dialog.AnnullaButton(), Qt::LeftButton);
  EXPECT_TRUE(dialog.DGODATA().IsEmpty());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);

  CALENDARIO escaped(nullptr, kStart);
  escaped.show();
  QTest::keyClick(&escaped, Qt::Key_Escape);
  EXPECT_TRUE(escaped.DGODATA().IsEmpty());
  EXPECT_FALSE(escaped.isVisible());
}

TEST(CalendarioTest, KeyboardMovesAndEnterChooses) {
  CALENDARIO dialog(nullptr, kStart);
  dialog.show();
  QWidget* view = dialog.DATA()->findChild<QWidget*>(QStringLiteral("qt_calendar_calendarview"));
  ASSERT_NE(view, nullptr);
  QTest::keyClick(view, Qt::Key_Right);
  QTest::keyClick(view, Qt::Key_Down);
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_EQ(dialog.DGODATA(), rt::Date::FromYmd(2024, 3, 23));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(CalendarioTest, ItalianNamesWeeksFromMondayAndTodayWithoutStart) {
  CALENDARIO dialog(nullptr, rt::Date());
  const rt::Date today = rt::Date::Today();
  EXPECT_EQ(dialog.DATA()->selectedDate(), QDate(today.Year(), today.Month(), today.Day()));
  EXPECT_EQ(dialog.DATA()->firstDayOfWeek(), Qt::Monday);

  CALENDARIO march(nullptr, kStart);
  const auto* month = march.DATA()->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
  ASSERT_NE(month, nullptr);
  EXPECT_EQ(month->text().toLower(), "marzo");
  EXPECT_EQ(march.DATA()->locale().dayName(1, QLocale::LongFormat), "lunedì");
}

}  // namespace calendario_test
}  // namespace ui
