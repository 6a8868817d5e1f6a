#include "accounts/account_balance.h"

#include "accounts/journal_test_support.h"

namespace journal {
namespace {

class AccountBalanceTest : public testsupport::JournalYearTest {
 protected:
  void SetUp() override { MakeJournalYear(); }
  void Line(const char* conto, int month, int day, double dare, double avere, const char* tipoc = "") {
    Put("PNOTAD", {{"NUMPROT", S(rt::PadL(std::to_string(++prot_), 12))},
                   {"CONTO", S(conto)},
                   {"DATAPROT", D(2024, month, day)},
                   {"DARE", N(dare)},
                   {"AVERE", N(avere)},
                   {"TIPOC", S(tipoc)}});
  }
  static rt::Date Day(int m, int d) { return rt::Date::FromYmd(2024, m, d); }
  int prot_ = 0;
};

TEST_F(AccountBalanceTest, SumsTheAccountsLinesOfThePeriodLeavingOutClosingLines) {
  Line("18. 1.    1", 1, 1, 1000, 0, "B");   // opening entry: counts
  Line("18. 1.    1", 3, 10, 0, 250.10);     // on the last day: counts
  Line("18. 1.    1", 3, 11, 500, 0);        // after the period
  Line("18. 1.    1", 12, 31, 0, 749.90, "b");  // closing entry: never counts
  Line("18. 1.    2", 2, 1, 70, 0);          // another account under the same sub-master
  Line("18. 1.   11", 2, 1, 30, 0);          // a code that only begins like the first
  Line("19. 1.    1", 2, 1, 5, 0);
  const std::string folder = folders_.year;
  EXPECT_DOUBLE_EQ(AccountBalance("18. 1.    1", Day(1, 1), Day(3, 10), folder), 749.90);
  EXPECT_DOUBLE_EQ(AccountBalance("18. 1.    1", Day(1, 2), Day(12, 31), folder), 249.90);
  EXPECT_DOUBLE_EQ(AccountBalance("18. 1.    1", Day(1, 1), Day(12, 31), folder), 1249.90);
  EXPECT_DOUBLE_EQ(AccountBalance("18. 1", Day(1, 1), Day(3, 10), folder), 849.90);
  EXPECT_DOUBLE_EQ(AccountBalance("18. 1.    9", Day(1, 1), Day(12, 31), folder), 0);
  EXPECT_DOUBLE_EQ(AccountBalance("           ", Day(1, 1), Day(12, 31), folder), 0);
}

TEST_F(AccountBalanceTest, ReadsTheYearFolderItIsGiven) {
  Line("18. 1.    1", 2, 1, 10, 0);
  // Another year folder without the lines gives nothing, the working year's
  // (no folder named) gives its own.
  EXPECT_DOUBLE_EQ(AccountBalance("18. 1.    1", Day(1, 1), Day(12, 31)), 10);
  EXPECT_DOUBLE_EQ(AccountBalance("18. 1.    1", Day(1, 1), Day(12, 31), root_.file("none/")), 0);
}

}  // namespace
}  // namespace journal
