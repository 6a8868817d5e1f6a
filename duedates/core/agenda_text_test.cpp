/*
 * Checks the agenda's texts and the recurrence rules against fixed dates and strings. The text
 * tests cover missing parts and the empty date; the recurrence tests run a table of cases through
 * NextOccurrence, then try names that are not periods and the captions. The cases share no state,
 * so their order does not matter.
 */
#include "duedates/core/agenda_text.h"

#include <gtest/gtest.h>

#include "duedates/core/duedates_test_support.h"
#include "duedates/core/recurrence.h"

namespace duedates {
namespace {

using testsupport::D;

TEST(AgendaTextTest, AzscadJoinsWhatIsThere) {
  EXPECT_EQ(AZSCAD("Incasso", "", "", rt::Date()), "Incasso");
  EXPECT_EQ(AZSCAD("", "X", "12", D(2015, 1, 5)), "X 12 del 05/01/15");
  EXPECT_EQ(AZSCAD("Telefonare", "ROSSI", "", rt::Date()), "Telefonare ROSSI");
  EXPECT_EQ(AZSCAD("", "", "", rt::Date()), "");
}

TEST(AgendaTextTest, DataextWritesTheDateOutInFull) {
  EXPECT_EQ(DATAEXT(D(2015, 1, 5)), "Lunedì 5 Gennaio  2015");
  EXPECT_EQ(DATAEXT(D(2024, 12, 29)), "Domenica 29 Dicembre  2024");
  EXPECT_EQ(DATAEXT(rt::Date()), "");
}

// Each case steps `from` on by `multi` periods. Weeks and days count real days: 45 days from 1
// March use 31 to reach 1 April and 14 more to reach 15 April. The blanks after "Giorni" check
// that a padded period name is accepted too.
TEST(RecurrenceTest, NextOccurrenceByPeriod) {
  struct Case {
    rt::Date from;
    const char* period;
    int multi;
    rt::Date next;
  };
  const Case cases[] = {
      {D(2024, 3, 1), "Settimane", 2, D(2024, 3, 15)},
      {D(2024, 3, 1), "Giorni   ", 45, D(2024, 4, 15)},
      {D(2024, 11, 15), "Mesi", 1, D(2024, 12, 15)},
      {D(2024, 12, 15), "Mesi", 1, D(2025, 1, 15)},
      {D(2024, 5, 15), "Mesi", 24, D(2026, 5, 15)},
      {D(2024, 12, 31), "Mesi", 1, D(2025, 1, 31)},
      {D(2024, 12, 31), "Mesi", 12, D(2025, 12, 31)},
      {D(2023, 2, 28), "Anni", 1, D(2024, 2, 28)},
      // Days the target month lacks end on its last day, never empty.
      {D(2024, 1, 31), "Mesi", 1, D(2024, 2, 29)},
      {D(2025, 1, 31), "Mesi", 1, D(2025, 2, 28)},
      {D(2024, 3, 31), "Mesi", 1, D(2024, 4, 30)},
      {D(2025, 1, 30), "Mesi", 1, D(2025, 2, 28)},
      {D(2024, 2, 29), "Anni", 1, D(2025, 2, 28)},
      {D(2024, 2, 29), "Anni", 4, D(2028, 2, 29)},
      {D(2024, 6, 10), "Mesi", 0, D(2024, 6, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << rt::DTOS(c.from) << " " << c.period << " " << c.multi);
    const auto next = NextOccurrence(c.from, c.period, c.multi);
    // ASSERT, not EXPECT, because the next line dereferences the result; it ends the test at the
    // first case without a date.
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(*next, c.next);
  }
  // A name that is not a period gives no date at all, unlike a count of 0, which gives back the
  // starting date.
  EXPECT_FALSE(NextOccurrence(D(2024, 6, 10), "Nessuna", 1).has_value());
  EXPECT_FALSE(NextOccurrence(D(2024, 6, 10), "", 1).has_value());
  EXPECT_FALSE(IsPeriod("Mensile"));
  EXPECT_TRUE(IsPeriod("Settimane"));
}

TEST(RecurrenceTest, CaptionsUseTheSingularForOne) {
  EXPECT_EQ(CAPTPER(1, "Anni"), "1 Anno");
  EXPECT_EQ(CAPTPER(1, "Mesi     "), "1 Mese");
  EXPECT_EQ(CAPTPER(1, "Settimane"), "1 Settimana");
  EXPECT_EQ(CAPTPER(1, "Giorni"), "1 Giorno");
  EXPECT_EQ(CAPTPER(12, "Mesi"), "12 Mesi");
  EXPECT_EQ(CAPTPER(0, "Giorni"), "0 Giorni");
  // An unknown period keeps the number and the blank, with no word after them.
  EXPECT_EQ(CAPTPER(1, "Boh"), "1 ");
}

}  // namespace
}  // namespace duedates
