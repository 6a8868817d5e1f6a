// Test helpers of the code tables: a data folder and a working-year folder
// holding the tables a test names, created from the dictionary with every tag,
// message boxes recorded and lock waits costing no real time.
#ifndef ZUBO_TABLES_CORE_TABLES_TEST_SUPPORT_H_
#define ZUBO_TABLES_CORE_TABLES_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "data/creamydb.h"
#include "data/data_test_support.h"
#include "data/strufilapp.h"
#include "data/table_folders.h"
#include "platform/db/dbserver.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"

namespace tables::testsupport {

// A year with the code tables and the tables they read; restores the
// folders, the sink and the clock at the end.
class CodeTablesTest : public data::testsupport::YearTest {
 protected:
  void SetUp() override {
    MakeYear({"IVA", "PAGAMEN", "BANKT", "CODMERC", "CODTIP", "CAUSALTR", "ITEMS", "ANAGRAFI", "MOVIDOC", "OPER",
              "LOCK"});
  }
};

}  // namespace tables::testsupport

#endif  // ZUBO_TABLES_CORE_TABLES_TEST_SUPPORT_H_
