// The comparison of two data folders: records matched whatever their order
// on disk, one field apart told by table, record and field, a field named
// ignored left out, a record or a table on one side only told.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/wiring/folder_compare_test_support.h"
#include "platform/db/dbserver.h"
#include "platform/testing/tempdir.h"

namespace {

using wiring::testsupport::CompareFolders;
using wiring::testsupport::FolderDifference;
using wiring::testsupport::IgnoredField;

// One record to write: `code` goes to CODICE, `amount` to IMPORTO with two decimals, `time` to ORA
// as plain text.
struct FolderRow {
  const char* code;
  double amount;
  const char* time;
};

// A table `name` under `folder` (made with its parents) holding `rows` in
// that order.
void FolderTable(const std::string& folder, const std::string& name, const std::vector<FolderRow>& rows) {
  // `name` may carry a year folder, as in "2030/scadenze", so its parent has to exist before the
  // table is created.
  std::filesystem::create_directories(std::filesystem::path(folder + name).parent_path());
  ASSERT_TRUE(db::DbServer::Create(folder + name + ".tdz",
                                   {{"CODICE", 'C', 8, 0}, {"IMPORTO", 'N', 10, 2}, {"ORA", 'C', 8, 0}})
                  .ok());
  db::DbServer t;
  ASSERT_TRUE(t.Open(folder + name + ".tdz", false));
  for (const FolderRow& r : rows) {
    // The && chain stops at the first failing step, and the assertion then leaves this helper
    // only, not the test that called it.
    ASSERT_TRUE(t.Append() && t.FieldPut("CODICE", std::string(r.code)) && t.FieldPut("IMPORTO", r.amount) &&
                t.FieldPut("ORA", std::string(r.time)) && t.Commit());
  }
}

// gtest builds a new fixture for each test, so both folders start without the tables of the test
// before.
class FolderCompare : public ::testing::Test {
 protected:
  testing_support::TempDir left_, right_;
};

TEST_F(FolderCompare, EqualFoldersWhateverTheRecordsOrderAndTheIgnoredFields) {
  FolderTable(left_.path(), "2030/scadenze", {{"A", 10, "10:00:00"}, {"B", 20, "10:00:01"}, {"B", 20, "10:00:02"}});
  // Without ORA the two B records are equal duplicates, and each must use up one partner on the
  // other side. With ORA counted no record has an equal, so the three pairs differ in one field
  // each.
  FolderTable(right_.path(), "2030/scadenze", {{"B", 20, "11:00:00"}, {"A", 10, "11:00:01"}, {"B", 20, "11:00:02"}});
  // A table on one side only is told record by record, so one without records adds no difference.
  FolderTable(left_.path(), "empty", {});
  FolderTable(left_.path(), "lock", {{"A", 1, ""}});
  FolderTable(right_.path(), "lock", {{"B", 2, ""}, {"C", 3, ""}});
  // The table is named without its year folder, and in either case.
  EXPECT_TRUE(CompareFolders(left_.path(), right_.path(), {{"scadenze", "ora"}, {"LOCK", "*"}}).empty());
  // The time of day counts where it is not named.
  EXPECT_EQ(CompareFolders(left_.path(), right_.path(), {{"other", "ORA"}, {"lock", "*"}}).size(), 3u);
  EXPECT_TRUE(CompareFolders(left_.path(), right_.path(), {{"*", "ORA"}, {"lock", "*"}}).empty());
}

TEST_F(FolderCompare, OneFieldApartIsToldByTableRecordAndField) {
  FolderTable(left_.path(), "2030/scadenze", {{"A", 10, ""}, {"B", 20, ""}, {"C", 30, ""}});
  // A and C find their equals first, which leaves the two B records to be paired.
  FolderTable(right_.path(), "2030/scadenze", {{"C", 30, ""}, {"A", 10, ""}, {"B", 20.01, ""}});
  const std::vector<FolderDifference> d = CompareFolders(left_.path(), right_.path(), {});
  // Stops here on a wrong count, since d[0] is read next.
  ASSERT_EQ(d.size(), 1u) << wiring::testsupport::Print(d);
  EXPECT_EQ(d[0].table, "2030/scadenze");
  EXPECT_EQ(d[0].field, "IMPORTO");
  EXPECT_EQ(d[0].left, "20.00");
  EXPECT_EQ(d[0].right, "20.01");
  EXPECT_NE(d[0].key.find("CODICE=B"), std::string::npos) << d[0].key;
}

TEST_F(FolderCompare, ARecordOrATableOnOneSideOnlyIsTold) {
  FolderTable(left_.path(), "2030/scadenze", {{"A", 10, ""}, {"B", 20, ""}});
  FolderTable(right_.path(), "2030/scadenze", {{"A", 10, ""}});
  FolderTable(right_.path(), "prima", {{"X", 1, ""}});
  const std::vector<FolderDifference> d = CompareFolders(left_.path(), right_.path(), {});
  ASSERT_EQ(d.size(), 2u) << wiring::testsupport::Print(d);
  EXPECT_EQ(d[0].table, "2030/scadenze");
  EXPECT_EQ(d[0].left, "(record)");
  EXPECT_EQ(d[0].right, "(none)");
  // Tables are compared in the order of their paths, so "2030/scadenze" comes before "prima".
  EXPECT_EQ(d[1].table, "prima");
  EXPECT_EQ(d[1].left, "(no table)");
}

}  // namespace
