/*
 * Checks the dialog without showing it: the tests set the widgets, call CONFERMA directly and read
 * the public fields it fills. The fixture supplies the working year and the sink that records
 * warnings.
 */
#include "till/totalcorr.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>

#include "till/till_test_support.h"

namespace till {
namespace {

class TotalcorrTest : public testsupport::TillTest {};

QDate Q(int y, int m, int d) { return QDate(y, m, d); }

TEST_F(TotalcorrTest, TheKindMovesThePeriodAndAWeekMustNotEndBeforeItBegins) {
  TOTALCORR dialog("");
  dialog.CBTSTA()->setCurrentIndex(4);  // weekly
  EXPECT_EQ(dialog.NSTA, 5);
  dialog.CFROMDATA()->setDate(Q(2024, 3, 6));
  EXPECT_EQ(dialog.CTODATA()->date(), Q(2024, 3, 12));
  // The end date is set after the start date, because a change of the start would move it again.
  dialog.CTODATA()->setDate(Q(2024, 3, 1));
  dialog.CONFERMA(false);
  EXPECT_FALSE(dialog.LDIALOGOK);
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning), (std::vector<std::string>{"Date non corrette !"}));
  dialog.CBTSTA()->setCurrentIndex(5);  // hourly
  EXPECT_EQ(dialog.CTODATA()->date(), Q(2024, 3, 6));
  dialog.CBTSTA()->setCurrentIndex(3);  // monthly: the month of the working year
  // A year other than the working one shows that only the month is taken; February 2024 also
  // checks the leap day.
  dialog.CFROMDATA()->setDate(Q(2019, 2, 14));
  dialog.CONFERMA(true);
  EXPECT_TRUE(dialog.LDIALOGOK);
  EXPECT_TRUE(dialog.LSTAMPA);
  EXPECT_EQ(dialog.DFROMDATA, rt::Date::FromYmd(2024, 2, 1));
  EXPECT_EQ(dialog.DTODATA, rt::Date::FromYmd(2024, 2, 29));
}

TEST_F(TotalcorrTest, AnEmptyPeriodGivesNoRevenueReport) {
  TOTALCORR dialog("");
  dialog.CFROMDATA()->setDate(Q(2024, 3, 1));
  dialog.CTODATA()->setDate(Q(2024, 3, 31));
  // The kind was not touched, so NSTA is still 1, the revenue summary.
  dialog.CONFERMA(false);
  std::string file;
  EXPECT_FALSE(MakeTakingsReport(dialog, &file));
  EXPECT_TRUE(file.empty());
}

}  // namespace
}  // namespace till
