#include "data/updatedb.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/globals.h"
#include "base/totlo.h"
#include "data/data_test_support.h"
#include "data/datatable.h"
#include "data/table_folders.h"
#include "platform/rt/messages.h"
#include "platform/rt/text.h"
#include "platform/testing/tempdir.h"

namespace data {
namespace updatedb_test {

namespace fs = std::filesystem;
using rt::RecordingSink;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

class UpdatedbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* sub : {"data", "prog", "data/2024"}) fs::create_directory(root_.file(sub));
    shell::Glob().dataFolder = Data();
    shell::Glob().workingYear = "2024";
    shell::Glob().operatorName = "mario";
    shell::Glob().networkName = "pc1";
    shell::ResetTotloState();
    SetTableFolders({Data(), Program(), Year()});
  }
  void TearDown() override {
    SetTableFolders({});
    shell::ResetTotloState();
  }
  std::string Data() const { return root_.file("data/"); }
  std::string Program() const { return root_.file("prog/"); }
  std::string Year() const { return root_.file("data/2024/"); }
  std::vector<std::string> Errors() const { return sink_.Texts(RecordingSink::Event::Error); }

  // The table files of the three folders with their bytes (logs and the
  // settings file left out).
  std::map<std::string, std::string> Tables() const {
    std::map<std::string, std::string> files;
    for (const std::string& folder : {Data(), Program(), Year()}) {
      for (const auto& e : fs::directory_iterator(folder)) {
        const std::string ext = e.path().extension().string();
        if (ext == ".tdz" || ext == ".cdx" || ext == ".fpt") files[e.path().string()] = ReadFileBytes(e.path().string());
      }
    }
    return files;
  }

  // IVA as an older release stored it: DESCRIZ only 20 wide and a field
  // OLDF the description no longer has; three records, one deleted.
  void OldIva() {
    const std::vector<db::FieldSpec> old = {{"COD_IVA", 'C', 4, 0}, {"OLDF", 'C', 5, 0},
                                            {"ALIQUOTA", 'N', 5, 2}, {"DESCRIZ", 'C', 20, 0},
                                            {"DETRAIBILE", 'C', 1, 0}, {"NAT", 'C', 4, 0}};
    ASSERT_TRUE(db::DbServer::Create(Year() + "iva.tdz", old).ok());
    db::DbServer t;
    ASSERT_TRUE(t.Open(Year() + "iva.tdz", false));
    const struct {
      const char* cod;
      double ali;
      const char* des;
      bool deleted;
    } rows[] = {{"22", 22, "Aliquota ordinaria", false}, {"10", 10, "Ridotta", true}, {"4", 4, "Minima è", false}};
    for (const auto& r : rows) {
      ASSERT_TRUE(t.Append());
      t.FieldPut("COD_IVA", std::string(r.cod));
      t.FieldPut("OLDF", std::string("xx"));
      t.FieldPut("ALIQUOTA", r.ali);
      t.FieldPut("DESCRIZ", std::string(r.des));
      t.FieldPut("NAT", std::string("N1"));
      ASSERT_TRUE(t.Commit());
      if (r.deleted) {
        ASSERT_TRUE(t.Delete());
      }
    }
    ASSERT_TRUE(t.Commit());
    db::OrderSpec tag;
    tag.tag = "OLDTAG";
    tag.key = "OLDF";
    ASSERT_TRUE(t.CreateOrder(tag));
  }

  TempDir root_;
  shell::GlobalsGuard globals_;
  testsupport::VirtualClock clock_;
  ScopedRetryClock clockGuard_{clock_};
  RecordingSink sink_{RecordingSink::Unscripted::UseDefault};
  rt::ScopedMessageSink sinkGuard_{sink_};
};

TEST_F(UpdatedbTest, ANewDataFolderGetsEveryTableWithItsIndexAndASecondRunChangesNothing) {
  const UpgradeReport first = UPDATEDB(2);
  EXPECT_EQ(first.created.size(), 69u);
  EXPECT_TRUE(first.rebuilt);
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
  for (const TableDef* t : AllTables()) {
    const std::string folder = DefaultFolder(*t);
    EXPECT_TRUE(fs::exists(folder + std::string(t->file) + ".tdz")) << t->file;
    EXPECT_EQ(fs::exists(folder + std::string(t->file) + ".cdx"), !t->tags.empty()) << t->file;
    const DataTable table(*t);
    EXPECT_TRUE(table.IsOpen()) << t->file;
    EXPECT_EQ(table.OrderCount(), static_cast<int>(t->tags.size())) << t->file;
  }
  EXPECT_TRUE(fs::exists(Program() + "s_fatt.tdz"));
  EXPECT_TRUE(fs::exists(Data() + "oper.cdx"));

  const std::map<std::string, std::string> before = Tables();
  const UpgradeReport second = UPDATEDB(2);
  EXPECT_TRUE(second.created.empty());
  EXPECT_TRUE(second.upgraded.empty());
  EXPECT_FALSE(second.rebuilt);
  EXPECT_EQ(Tables(), before);
}

TEST_F(UpdatedbTest, AnUpgradeKeepsEveryRecordWithItsValues) {
  ASSERT_TRUE(UPDATEDB(1).rebuilt);
  fs::remove(Year() + "iva.tdz");
  fs::remove(Year() + "iva.cdx");
  OldIva();
  ASSERT_TRUE(StructureDiffers(Year() + "iva.tdz", *FindTable("IVA")));

  const UpgradeReport report = UPDATEDB(1);
  EXPECT_EQ(report.upgraded, std::vector<std::string>{"iva"});
  EXPECT_TRUE(report.keptAside.empty());
  EXPECT_TRUE(report.rebuilt);
  EXPECT_FALSE(StructureDiffers(Year() + "iva.tdz", *FindTable("IVA")));
  for (const char* ext : {".tdz", ".cdx", ".fpt"}) EXPECT_FALSE(fs::exists(Year() + "_iva" + ext)) << ext;

  DataTable iva(*FindTable("IVA"));
  ASSERT_TRUE(iva.IsOpen());
  EXPECT_TRUE(iva.OpenCheckPassed());
  ASSERT_EQ(iva.LastRec(), 2u);
  ASSERT_TRUE(iva.SetOrder("COD_IVA"));
  ASSERT_TRUE(iva.Seek(std::string("22")));
  EXPECT_EQ(std::get<std::string>(iva.FieldGet("DESCRIZ")), rt::PadR("Aliquota ordinaria", 35));
  EXPECT_DOUBLE_EQ(std::get<double>(iva.FieldGet("ALIQUOTA")), 22);
  EXPECT_EQ(std::get<std::string>(iva.FieldGet("NAT")), "N1  ");
  ASSERT_TRUE(iva.Seek(std::string("4")));
  EXPECT_EQ(std::get<std::string>(iva.FieldGet("DESCRIZ")), rt::PadR("Minima è", 35));
  EXPECT_FALSE(iva.Seek(std::string("10"))) << "a deleted record is not carried over";
  EXPECT_EQ(iva.OrderNumber("OLDTAG"), 0);
  EXPECT_EQ(shell::TotloValue(), "");
}

// A conversion that comes with a table's upgrade runs once that table was
// upgraded, and not on a run that leaves it as it is.
TEST_F(UpdatedbTest, AConversionRunsWithItsTablesUpgradeOnly) {
  static int runs = 0;
  RegisterUpgradeConversion("iva", [] { ++runs; });
  ASSERT_TRUE(UPDATEDB(1).rebuilt);
  EXPECT_EQ(runs, 0);
  fs::remove(Year() + "iva.tdz");
  fs::remove(Year() + "iva.cdx");
  OldIva();
  UPDATEDB(1);
  EXPECT_EQ(runs, 1);
  UPDATEDB(1);
  EXPECT_EQ(runs, 1);
}

TEST_F(UpdatedbTest, MemosComeAlongAndTheMemoFileIsSetAsideToo) {
  const std::vector<db::FieldSpec> old = {{"NOME", 'C', 30, 0}, {"BNOTES", 'M', 10, 0}};
  ASSERT_TRUE(db::DbServer::Create(Year() + "anagrafi.tdz", old).ok());
  const std::string note = "Consegna solo al mattino.\r\nCitofono guasto: chiamare.";
  {
    db::DbServer t;
    ASSERT_TRUE(t.Open(Year() + "anagrafi.tdz", false));
    ASSERT_TRUE(t.Append());
    ASSERT_TRUE(t.FieldPut("NOME", std::string("ROSSI")));
    ASSERT_TRUE(t.FieldPut("BNOTES", note));
    ASSERT_TRUE(t.Commit());
  }
  const UpgradeReport report =
      UpgradeFolder(Year(), std::vector<const TableDef*>{FindTable("ANAGRAFI")}, {});
  ASSERT_EQ(report.upgraded, std::vector<std::string>{"anagrafi"});
  EXPECT_FALSE(fs::exists(Year() + "_anagrafi.fpt"));
  db::DbServer t;
  ASSERT_TRUE(t.Open(Year() + "anagrafi.tdz"));
  ASSERT_TRUE(t.GoTo(1));
  EXPECT_EQ(std::get<std::string>(t.FieldGet("NOME")), rt::PadR("ROSSI", 30));
  EXPECT_EQ(std::get<std::string>(t.FieldGet("BNOTES")), note);
}

TEST_F(UpdatedbTest, ACopyThatFailsKeepsTheSetAsideFilesAndTellsTheUser) {
  // ALIQUOTA stored wider than the description, holding a rate that no
  // longer fits: the copy back stops.
  const std::vector<db::FieldSpec> old = {{"COD_IVA", 'C', 4, 0}, {"ALIQUOTA", 'N', 10, 2}};
  ASSERT_TRUE(db::DbServer::Create(Year() + "iva.tdz", old).ok());
  {
    db::DbServer t;
    ASSERT_TRUE(t.Open(Year() + "iva.tdz", false));
    for (const double ali : {22.0, 123456.0}) {
      ASSERT_TRUE(t.Append());
      ASSERT_TRUE(t.FieldPut("ALIQUOTA", ali));
      ASSERT_TRUE(t.Commit());
    }
  }
  const std::string bytes = ReadFileBytes(Year() + "iva.tdz");
  const UpgradeReport report = UpgradeFolder(Year(), std::vector<const TableDef*>{FindTable("IVA")}, {});
  EXPECT_TRUE(report.upgraded.empty());
  EXPECT_EQ(report.keptAside, std::vector<std::string>{"_iva.tdz"});
  EXPECT_EQ(ReadFileBytes(Year() + "_iva.tdz"), bytes) << "the old data are untouched";
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("_iva.tdz"), std::string::npos);
}

TEST_F(UpdatedbTest, SetAsideNamesAlreadyTakenLeaveTheTableAlone) {
  OldIva();
  ASSERT_TRUE(WriteFileBytes(Year() + "_IVA.CDX", "left from before"));
  const std::string bytes = ReadFileBytes(Year() + "iva.tdz");
  const UpgradeReport report = UpgradeFolder(Year(), std::vector<const TableDef*>{FindTable("IVA")}, {});
  EXPECT_TRUE(report.upgraded.empty());
  EXPECT_EQ(ReadFileBytes(Year() + "iva.tdz"), bytes);
  EXPECT_TRUE(fs::exists(Year() + "iva.cdx"));
  EXPECT_EQ(ReadFileBytes(Year() + "_IVA.CDX"), "left from before");
  EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(UpdatedbTest, ATableThatCannotBeCreatedIsNamedToTheUser) {
  // A folder where the customers' memo file must go.
  fs::create_directory(Year() + "anagrafi.fpt");
  const UpgradeReport report = UPDATEDB(1);
  EXPECT_EQ(report.createError, "Errore nella creazione archivi: - anagrafi");
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors()[0], "Errore nella creazione archivi: - anagrafi");
  EXPECT_TRUE(fs::exists(Year() + "items.tdz")) << "the other tables are made";
}

TEST(RenameDir, RefusesToReplaceUnlessAsked) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.file("a"), "A"));
  ASSERT_TRUE(WriteFileBytes(dir.file("b"), "B"));
  EXPECT_FALSE(RENAME_DIR(dir.file("a"), dir.file("b"), false));
  EXPECT_EQ(ReadFileBytes(dir.file("a")), "A");
  EXPECT_EQ(ReadFileBytes(dir.file("b")), "B");
  EXPECT_TRUE(RENAME_DIR(dir.file("a"), dir.file("b"), true));
  EXPECT_FALSE(fs::exists(dir.file("a")));
  EXPECT_EQ(ReadFileBytes(dir.file("b")), "A");
  EXPECT_TRUE(RENAME_DIR(dir.file("b"), dir.file("c"), false));
  EXPECT_FALSE(RENAME_DIR(dir.file("missing"), dir.file("d"), false));
}

}  // namespace updatedb_test
}  // namespace data
