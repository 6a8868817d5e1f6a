/*
 * Checks that the season list is empty for an empty table and sorted by name once filled.
 */
#include "documents/extra/tstag.h"

#include "records/documents_test_support.h"

namespace documents {
namespace {

class TstagTest : public testsupport::YearTest {
 protected:
  void SetUp() override { MakeYear({"TSTAG"}); }
};

TEST_F(TstagTest, SeasonsByNameWhateverTheirDates) {
  EXPECT_TRUE(SeasonList().empty());
  TSTAG t;
  // Name order (2025, 2024, 2023) is the exact reverse of date order, and the records are appended
  // in neither, so only sorting by name gives the expected list.
  const struct {
    const char* name;
    int year;
  } seasons[] = {{"PRIMAVERA ESTATE", 2023}, {"AUTUNNO INVERNO", 2025}, {"ESTATE", 2024}};
  for (const auto& s : seasons) {
    ASSERT_TRUE(t.Append());
    ASSERT_TRUE(t.STAG(s.name) && t.INI(rt::Date::FromYmd(s.year, 1, 1)) && t.FIN(rt::Date::FromYmd(s.year, 6, 30)));
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }
  EXPECT_EQ(SeasonList(), (std::vector<std::string>{"AUTUNNO INVERNO", "ESTATE", "PRIMAVERA ESTATE"}));
  ASSERT_TRUE(t.GoTop());
  EXPECT_EQ(t.FIN(), rt::Date::FromYmd(2025, 6, 30));
}

}  // namespace
}  // namespace documents
