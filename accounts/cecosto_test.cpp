/*
 * Checks that the list is empty before a centre exists and afterwards holds both with their padded
 * names.
 */
#include "accounts/cecosto.h"

#include <gtest/gtest.h>

#include "accounts/accounts_test_support.h"
#include "accounts/ceco.h"
#include "platform/rt/text.h"

namespace accounts {
namespace {

using testsupport::AccountsTest;

TEST_F(AccountsTest, CostCentresInOrderOfDescriptionWithTheirBlanks) {
  EXPECT_TRUE(CECOSTO().empty());
  {
    CECO ceco;
    // Appended against the alphabet, so the expected list can only come from the index order, not
    // the record order.
    for (const auto& [des, spege] : {std::pair{"PRODUZIONE", 60.5}, std::pair{"MAGAZZINO", 39.5}}) {
      ASSERT_EQ(data::AppendRecord(ceco, [&](db::DbServer&) { return ceco.DES(des) && ceco.SPEGE(spege); }),
                data::WriteResult::kWritten);
    }
  }
  EXPECT_EQ(CECOSTO(), (std::vector<CostCentre>{{rt::PadR("MAGAZZINO", 35), 39.5}, {rt::PadR("PRODUZIONE", 35), 60.5}}));
}

}  // namespace
}  // namespace accounts
