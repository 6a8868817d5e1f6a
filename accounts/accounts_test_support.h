// Test helpers of the chart of accounts: a working year holding the tables
// the accounts read, and a quick way to put accounts into the chart.
#ifndef ZUBO_ACCOUNTS_ACCOUNTS_TEST_SUPPORT_H_
#define ZUBO_ACCOUNTS_ACCOUNTS_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "accounts/pdc.h"
#include "data/data_test_support.h"
#include "data/datatable.h"
#include "data/record_write.h"
#include "platform/rt/text.h"

namespace accounts::testsupport {

class AccountsTest : public data::testsupport::YearTest {
 protected:
  void SetUp() override {
    MakeYear({"PDC", "CAUCON_S", "CAUCON", "CECO", "PARAC", "ANAGRAFI", "MOVIDOC", "PNOTAD", "BANKT", "LOCK", "OPER",
              "S_BIL"});
  }

  // Appends one account to the chart of `folder` ("" the working year's).
  static void AddAccount(std::string_view pe, std::string_view code, std::string_view master,
                         std::string_view subMaster, std::string_view account, std::string_view folder = {}) {
    PDC pdc(folder);
    ASSERT_TRUE(pdc.IsOpen());
    ASSERT_EQ(data::AppendRecord(pdc,
                                 [&](db::DbServer&) {
                                   return pdc.PE(pe) && pdc.CODICE(code) && pdc.DES_MASTRO(master) &&
                                          pdc.DES_STRINO(subMaster) && pdc.DES_SUBCON(account);
                                 }),
              data::WriteResult::kWritten);
  }

  // Writes the accounting parameters: records 1..n with these SVAL values.
  static void Parac(const std::vector<std::string>& values) {
    auto parac = data::OpenTable("PARAC");
    ASSERT_TRUE(parac && parac->IsOpen());
    for (const std::string& v : values) {
      ASSERT_EQ(data::AppendRecord(*parac, [&](db::DbServer& t) { return t.FieldPut("SVAL", v); }),
                data::WriteResult::kWritten);
    }
  }

  // A small chart: two balance-sheet masters and one profit-and-loss master.
  static void SmallChart() {
    AddAccount("P", " 5. 1.   12", "CREDITI", "CLIENTI ITALIA", "ROSSI SPA");
    AddAccount("P", " 5. 1.    3", "CREDITI", "CLIENTI ITALIA", "BIANCHI SRL");
    AddAccount("P", " 5. 2.    1", "CREDITI", "CLIENTI ESTERO", "MUELLER GMBH");
    AddAccount("P", " 7. 1.    1", "LIQUIDITA", "CASSA", "CASSA CONTANTI");
    AddAccount("E", "60. 1.    1", "COSTI", "ACQUISTI", "MERCI C/ACQUISTI");
    AddAccount("E", "70. 1.    1", "RICAVI", "VENDITE", "MERCI C/VENDITE");
  }
};

}  // namespace accounts::testsupport

#endif  // ZUBO_ACCOUNTS_ACCOUNTS_TEST_SUPPORT_H_
