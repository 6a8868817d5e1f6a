/*
 * Checks on real files that a balance lands on its side of the row, and that preparing the table
 * either starts from nothing or fails.
 */
#include "accounts/s_bil.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "accounts/accounts_test_support.h"
#include "platform/testing/tempdir.h"

namespace accounts {
namespace {

using testsupport::AccountsTest;

TEST_F(AccountsTest, BalanceSideFromTheSignAndNothingBelowATenthOfACent) {
  std::unique_ptr<S_BIL> t = PrepareS_BIL();
  ASSERT_TRUE(t);
  struct Case {
    double balance;
    const char* ap;
    double dare, avere;
  };
  // 0.0009 lies under the 0.001 limit and 0.01 over it; an AP written empty reads back as one
  // blank.
  const Case cases[] = {{0.0009, " ", 0, 0}, {-0.0009, " ", 0, 0}, {0.01, "A", 0.01, 0}, {-12.5, "P", 0, 12.5}};
  for (const Case& c : cases) {
    ASSERT_TRUE(t->Append());
    ASSERT_TRUE(t->PutBalance(c.balance));
    ASSERT_TRUE(t->Commit());
    EXPECT_EQ(t->AP(), c.ap) << c.balance;
    EXPECT_DOUBLE_EQ(t->DARE(), c.dare) << c.balance;
    EXPECT_DOUBLE_EQ(t->AVERE(), c.avere) << c.balance;
  }
}

TEST_F(AccountsTest, PreparingForgetsTheLastUsersRowsAndOrder) {
  {
    // The inner scope closes this table, as the exclusive open further down needs it released.
    std::unique_ptr<S_BIL> t = PrepareS_BIL();
    ASSERT_TRUE(t && t->Append() && t->CECOS("MAGAZZINO") && t->Commit());
  }
  testing_support::WriteFileBytes(folders_.program + "S_Bil.CDX", "an order of the last user");
  std::unique_ptr<S_BIL> t = PrepareS_BIL();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->LastRec(), 0u);
  EXPECT_FALSE(std::filesystem::exists(folders_.program + "S_Bil.CDX"));
}

TEST_F(AccountsTest, PreparingFailsWhileTheTableIsOpenElsewhere) {
  // The default arguments open it shared, and that alone is enough to make the exclusive open
  // fail.
  S_BIL browsing;
  ASSERT_TRUE(browsing.IsOpen());
  EXPECT_EQ(PrepareS_BIL(), nullptr);
}

}  // namespace
}  // namespace accounts
