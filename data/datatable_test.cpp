#include "data/datatable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/creamydb.h"
#include "data/data_test_support.h"
#include "data/table_folders.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"

namespace data {
namespace datatable_test {

namespace fs = std::filesystem;
using testing_support::TempDir;

// A data folder with a program folder and two year folders, every table
// created where its class looks for it.
class DataTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* sub : {"data", "prog", "2023", "2024"}) fs::create_directory(root_.file(sub));
    std::vector<const TableDef*> shared, work;
    for (const TableDef& t : STRUFILAPP(1)) (t.folder == Folder::kData ? shared : work).push_back(&t);
    ASSERT_EQ(CREAMYDB(Data(), shared, true, {}), "");
    ASSERT_EQ(CREAMYDB(Program(), work, true, {}), "");
    ASSERT_EQ(CREAMYDB(Year(2023), {}, true, {}), "");
    ASSERT_EQ(CREAMYDB(Year(2024), {}, true, {}), "");
    SetTableFolders({Data(), Program(), Year(2024)});
  }
  void TearDown() override { SetTableFolders({}); }

  std::string Data() const { return root_.file("data/"); }
  std::string Program() const { return root_.file("prog/"); }
  std::string Year(int year) const { return root_.file(std::to_string(year) + "/"); }

  TempDir root_;
  // The open checks of tables without their index yet fail; their boxes are
  // recorded and their waits cost no real time.
  testsupport::VirtualClock clock_;
  ScopedRetryClock clockGuard_{clock_};
  rt::RecordingSink sink_{rt::RecordingSink::Unscripted::UseDefault};
  rt::ScopedMessageSink sinkGuard_{sink_};
};

TEST_F(DataTableTest, EveryTableOpensInItsOwnFolder) {
  for (const TableDef* t : AllTables()) {
    SCOPED_TRACE(std::string(t->symbol));
    const DataTable table(*t);
    EXPECT_TRUE(table.IsOpen()) << table.Status().ToString();
    const std::string expected =
        t->folder == Folder::kData ? Data() : t->folder == Folder::kProgram ? Program() : Year(2024);
    EXPECT_EQ(table.Folder(), expected);
    EXPECT_EQ(table.FileName(), std::string(t->file) + ".tdz");
    EXPECT_TRUE(table.Shared());
    EXPECT_FALSE(table.ReadOnly());
    EXPECT_EQ(table.FieldCount(), static_cast<int>(t->fields.size()));
    EXPECT_EQ(table.GetConcurrency(), t->locking == Locking::kNone
                                          ? db::DbServer::Concurrency::kNone
                                          : db::DbServer::Concurrency::kAuto);
  }
}

TEST_F(DataTableTest, TheYearFolderIsTakenAtConstruction) {
  const DataTable before(*FindTable("ITEMS"));
  SetTableFolders({Data(), Program(), Year(2023)});
  const DataTable after(*FindTable("ITEMS"));
  EXPECT_EQ(before.Folder(), Year(2024));
  EXPECT_EQ(after.Folder(), Year(2023));
  EXPECT_TRUE(before.IsOpen());
  EXPECT_TRUE(after.IsOpen());
}

TEST_F(DataTableTest, TheFileArgumentReplacesFolderOrPath) {
  struct Case {
    std::string file;
    std::string folder;
    std::string name;
  };
  const std::string y23 = Year(2023);
  const std::string noSlash = y23.substr(0, y23.size() - 1);
  std::string windows = y23;
  std::replace(windows.begin(), windows.end(), '/', '\\');
  const Case cases[] = {
      {y23, y23, "items.tdz"},                    // a folder
      {noSlash, y23, "items.tdz"},                // an existing folder without "/"
      {windows, y23, "items.tdz"},                // stored with "\" separators
      {y23 + "ITEMS.TDZ", y23, "ITEMS.TDZ"},      // a file, matched without case
      {y23 + "items", y23, "items.tdz"},          // a file without extension
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const DataTable table(*FindTable("ITEMS"), c.file);
    EXPECT_EQ(table.Folder(), c.folder);
    EXPECT_EQ(table.FileName(), c.name);
    EXPECT_TRUE(table.IsOpen()) << table.Status().ToString();
  }
}

TEST_F(DataTableTest, SharedAndReadOnlyFlags) {
  DataTable exclusive(*FindTable("IVA"), {}, false);
  ASSERT_TRUE(exclusive.IsOpen());
  const DataTable other(*FindTable("IVA"));
  EXPECT_FALSE(other.IsOpen()) << "an exclusive open keeps others out";
  EXPECT_FALSE(other.Status().ok());
  exclusive.Close();

  DataTable readOnly(*FindTable("IVA"), {}, true, true);
  ASSERT_TRUE(readOnly.IsOpen());
  EXPECT_TRUE(readOnly.ReadOnly());
  EXPECT_FALSE(readOnly.Append());
}

TEST_F(DataTableTest, AMissingTableLeavesAClosedObjectThatSaysWhy) {
  fs::remove(Year(2024) + "npro.tdz");
  const DataTable npro(*FindTable("NPRO"));
  EXPECT_FALSE(npro.IsOpen());
  EXPECT_TRUE(npro.Status().IsNotFound()) << npro.Status().ToString();
  EXPECT_EQ(npro.Folder(), Year(2024));
  // The open check waited its five seconds and told the user.
  EXPECT_FALSE(npro.OpenCheckPassed());
  EXPECT_GE(clock_.ElapsedMs(), 4000);
  EXPECT_LE(clock_.ElapsedMs(), 5000);
  ASSERT_EQ(sink_.Texts(rt::RecordingSink::Event::Error).size(), 1u);
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Error)[0],
            "Il file NPRO sembra corrotto o mancante !\rAVVIARE LA MANUTENZIONE.\r\r"
            "Se il problema si ripete, rivolgersi al centro di assistenza.");
}

// The index list builds in the engine as described: every tag, in order,
// descending where asked, and a reopened table finds them in its .cdx.
TEST_F(DataTableTest, EveryDescribedTagBuildsInTheEngine) {
  for (const TableDef* t : AllTables()) {
    if (t->tags.empty()) continue;
    SCOPED_TRACE(std::string(t->symbol));
    {
      DataTable table(*t, {}, false);
      ASSERT_TRUE(table.IsOpen()) << table.Status().ToString();
      ASSERT_TRUE(table.Append());
      ASSERT_TRUE(table.Commit());
      for (const TagDef& tag : t->tags) {
        db::OrderSpec spec;
        spec.tag = std::string(tag.name);
        spec.key = std::string(tag.keyExpr);
        spec.forCond = std::string(tag.forExpr);
        spec.descending = !tag.ascending;
        ASSERT_TRUE(table.CreateOrder(spec)) << tag.name << ": " << table.Status().ToString();
      }
    }
    const DataTable reopened(*t);
    ASSERT_EQ(reopened.OrderCount(), static_cast<int>(t->tags.size()));
    for (size_t i = 0; i < t->tags.size(); ++i) {
      EXPECT_EQ(reopened.OrderNumber(t->tags[i].name), static_cast<int>(i) + 1) << t->tags[i].name;
    }
  }
}

TEST_F(DataTableTest, OpenedBySymbolWithoutRegardToCase) {
  // Older data folders spell some file names in mixed case.
  fs::rename(Year(2024) + "maccut.tdz", Year(2024) + "MaccUt.tdz");
  const auto maccut = OpenTable("maccut");
  ASSERT_NE(maccut, nullptr);
  EXPECT_TRUE(maccut->IsOpen()) << maccut->Status().ToString();
  EXPECT_EQ(&maccut->Def(), FindTable("MACCUT"));
  EXPECT_EQ(OpenTable("NOSUCHTABLE"), nullptr);
}

}  // namespace datatable_test
}  // namespace data
