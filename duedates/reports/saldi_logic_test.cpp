/*
 * Checks the figures behind the balances dialog against a few made-up ledger accounts, banks and
 * journal lines. The first test fills S_BIL through FillBankAccounts and then reads the table
 * back, so it covers both the sums and the rows as stored; the second needs no tables and checks
 * BalanceDate alone.
 */
#include "duedates/reports/saldi_logic.h"

#include "accounts/s_bil.h"
#include "duedates/reports/reports_test_support.h"

namespace duedates::reports {
namespace {

class SaldiLogicTest : public testsupport::ReportsTest {};

TEST_F(SaldiLogicTest, BankRowsCarryTheirLedgerAccountsBalanceAndMaster) {
  AddAccount("18. 1.    1", "Banche", "Banca Uno c/c");
  AddAccount("18. 1.    2", "Banche", "Banca Due c/c");
  AddBank("Banca Uno", "IT60X0542811101000000123456", "18. 1.    1");
  AddBank("Banca Due", "IT60X0306911101000000654321", "18. 1.    2");
  AddBank("Cassa rurale", "IT60X0800011101000000000777");  // no ledger account
  AddLine("18. 1.    1", D(1, 1), 2500, 0, "B");    // opening entry: counts
  AddLine("18. 1.    1", D(2, 1), 0, 499.50);
  AddLine("18. 1.    1", D(6, 2), 999, 0);          // after the day asked
  AddLine("18. 1.    2", D(3, 1), 0, 300);
  AddLine("18. 1.    2", D(5, 31), 300, 0, "b");    // closing entry: never counts
  ASSERT_TRUE(FillBankAccounts(D(6, 1)));
  accounts::S_BIL bil({}, true, true);
  ASSERT_TRUE(bil.IsOpen());
  struct Row {
    std::string des, ap, master;
    double dare, avere;
  };
  std::vector<Row> rows;
  for (bil.GoTop(); !bil.Eof(); bil.Skip()) {
    rows.push_back({rt::RTrim(bil.DES_SUBCON()), rt::RTrim(bil.AP()), rt::RTrim(bil.DES_MASTRO()), bil.DARE(), bil.AVERE()});
  }
  // The rows come back by description, not in the order they were added, so Banca Due is at index
  // 0 and Banca Uno at 1.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].des, "Banca Due Ag. Centro");
  EXPECT_EQ(rows[0].ap, "P");
  EXPECT_EQ(rows[0].master, "Banche");
  EXPECT_DOUBLE_EQ(rows[0].dare, 0);
  // The March credit of 300 stands alone; if the closing line of 31 May counted, the balance would
  // be zero.
  EXPECT_DOUBLE_EQ(rows[0].avere, 300);
  EXPECT_EQ(rows[1].des, "Banca Uno Ag. Centro");
  EXPECT_EQ(rows[1].ap, "A");
  // 2500 - 499.50 = 2000.50; the 999 of 2 June falls one day after the day asked.
  EXPECT_DOUBLE_EQ(rows[1].dare, 2000.50);
  EXPECT_DOUBLE_EQ(rows[1].avere, 0);
  EXPECT_EQ(rows[2].des, "Cassa rurale Ag. Centro");
  EXPECT_EQ(rows[2].ap, "");
  EXPECT_EQ(rows[2].master, "");
  EXPECT_DOUBLE_EQ(rows[2].dare, 0);
  EXPECT_DOUBLE_EQ(rows[2].avere, 0);
}

TEST_F(SaldiLogicTest, BalancesAreTakenTodayOrAtTheEndOfAPastWorkingYear) {
  EXPECT_EQ(BalanceDate(2024, rt::Date::FromYmd(2024, 6, 1)), rt::Date::FromYmd(2024, 6, 1));
  EXPECT_EQ(BalanceDate(2023, rt::Date::FromYmd(2024, 6, 1)), rt::Date::FromYmd(2023, 12, 31));
}

}  // namespace
}  // namespace duedates::reports
