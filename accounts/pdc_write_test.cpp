/*
 * Checks that a code is appended once, refused the second time, and refused as in use while a
 * second PDC holds the file lock.
 */
#include "accounts/pdc_write.h"

#include <gtest/gtest.h>

#include "accounts/accounts_test_support.h"

namespace accounts {
namespace {

using testsupport::AccountsTest;

TEST_F(AccountsTest, ACodeIsAppendedOnceAndNeverWhileAnotherHoldsTheChart) {
  SmallChart();
  PDC pdc;
  const NewAccount a{"P", " 5. 1.   13", "CREDITI", "CLIENTI ITALIA", "VERDI"};
  EXPECT_EQ(AppendAccount(pdc, a), AddResult::kAdded);
  EXPECT_EQ(pdc.CODICE(), " 5. 1.   13");
  EXPECT_EQ(AppendAccount(pdc, a), AddResult::kDuplicate);
  PDC other;
  ASSERT_TRUE(other.FLock());
  EXPECT_EQ(AppendAccount(pdc, {"P", " 5. 1.   14", "CREDITI", "CLIENTI ITALIA", "NERI"}), AddResult::kInUse);
  other.Unlock();
  // Six accounts of SmallChart plus " 5. 1.   13"; the two refused calls added nothing.
  EXPECT_EQ(pdc.CountLive(), 7u);
}

}  // namespace
}  // namespace accounts
