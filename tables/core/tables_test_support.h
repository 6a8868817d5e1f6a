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

// Creates the tables in their folders with every tag of the dictionary.
inline void MakeTables(const data::TableFolders& folders, std::initializer_list<const char*> symbols) {
  for (const char* symbol : symbols) {
    const data::TableDef* def = data::FindTable(symbol);
    ASSERT_NE(def, nullptr) << symbol;
    const std::string folder = def->folder == data::Folder::kData      ? folders.data
                               : def->folder == data::Folder::kProgram ? folders.program
                                                                       : folders.year;
    const data::TableDef* entries[] = {def};
    ASSERT_EQ(data::CREAMYDB(folder, entries, true, {}), "");
    db::DbServer t;
    ASSERT_TRUE(t.OpenIn(folder, def->file, false)) << t.Status().ToString();
    for (const data::TagDef& tag : def->tags) {
      ASSERT_TRUE(t.CreateOrder({std::string(tag.name), std::string(tag.keyExpr), std::string(tag.forExpr),
                                 !tag.ascending, "", {}, 1000}))
          << t.Status().ToString();
    }
  }
}

// A year with the code tables and the tables they read; restores the
// folders, the sink and the clock at the end.
class CodeTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(root_.file("data"));
    std::filesystem::create_directory(root_.file("prog"));
    std::filesystem::create_directory(root_.file("2024"));
    folders_ = {root_.file("data/"), root_.file("prog/"), root_.file("2024/")};
    data::SetTableFolders(folders_);
    MakeTables(folders_, {"IVA", "PAGAMEN", "BANKT", "CODMERC", "CODTIP", "CAUSALTR", "ITEMS", "ANAGRAFI",
                          "MOVIDOC", "OPER", "LOCK"});
  }
  void TearDown() override { data::SetTableFolders({}); }

  testing_support::TempDir root_;
  data::TableFolders folders_;
  data::testsupport::VirtualClock clock_;
  data::ScopedRetryClock clockGuard_{clock_};
  rt::RecordingSink sink_;
  rt::ScopedMessageSink sinkGuard_{sink_};
};

}  // namespace tables::testsupport

#endif  // ZUBO_TABLES_CORE_TABLES_TEST_SUPPORT_H_
