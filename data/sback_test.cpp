#include "data/sback.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/globals.h"
#include "base/totlo.h"
#include "data/creamydb.h"
#include "platform/ini/ini_file.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"

namespace data {
namespace sback_test {

namespace fs = std::filesystem;
using rt::RecordingSink;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

class SbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Year() + "doc");
    ASSERT_EQ(CREAMYDB(Year(), {}, true, {}), "");
    ASSERT_EQ(CREAMYDB(Data(), std::vector<const TableDef*>{FindTable("OPER"), FindTable("GUSES")}, true, {}), "");
    ASSERT_TRUE(WriteFileBytes(Data() + "zubo.ini", "[MagG]\r\nNBCod=12\r\n"));
    ASSERT_TRUE(WriteFileBytes(Year() + "doc/fattura 12.pdf", "%PDF"));
    ASSERT_TRUE(WriteFileBytes(Year() + "doc/foto.jpg", "jpg"));
    fs::create_directories(Target());
    shell::Glob().dataFolder = Data();
    shell::Glob().workingYear = "2024";
    shell::Glob().operatorName = "mario";
    shell::ResetTotloState();
  }
  void TearDown() override { shell::ResetTotloState(); }

  std::string Data() const { return root_.file("data/"); }
  std::string Year() const { return root_.file("data/2024/"); }
  std::string Target() const { return root_.file("usb/"); }

  TempDir root_;
  shell::GlobalsGuard globals_;
  RecordingSink sink_;
  rt::ScopedMessageSink sinkGuard_{sink_};
};

TEST_F(SbackTest, CopiesTheYearTheSettingsAndTheOperatorsWithoutIndexes) {
  std::vector<std::string> lines;
  ASSERT_TRUE(WriteFileBytes(Target() + "zubo.ini", "old backup"));
  fs::create_directories(Target() + "2023");
  const BackupResult r = RunBackup(Target(), [&lines](std::string_view l) { lines.emplace_back(l); });
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(r.failed.empty());
  EXPECT_EQ(ReadFileBytes(Target() + "zubo.ini"), ReadFileBytes(Data() + "zubo.ini"))
      << "the copy does not keep the backup's own flag";
  EXPECT_TRUE(fs::exists(Target() + "oper.tdz"));
  EXPECT_TRUE(fs::exists(Target() + "guses.tdz"));
  for (const int group : {2, 3}) {
    for (const TableDef& t : STRUFILAPP(group)) {
      const std::string name(t.file);
      EXPECT_EQ(ReadFileBytes(Target() + "2024/" + name + ".tdz"), ReadFileBytes(Year() + name + ".tdz")) << name;
      EXPECT_EQ(fs::exists(Target() + "2024/" + name + ".fpt"), HasMemo(t)) << name;
    }
  }
  EXPECT_EQ(ReadFileBytes(Target() + "2024/doc/fattura 12.pdf"), "%PDF");
  EXPECT_EQ(ReadFileBytes(Target() + "2024/doc/foto.jpg"), "jpg");
  EXPECT_TRUE(fs::is_directory(Target() + "2023")) << "other years are left alone";
  int tableFiles = 0;
  for (const int group : {2, 3}) {
    for (const TableDef& t : STRUFILAPP(group)) tableFiles += HasMemo(t) ? 2 : 1;
  }
  EXPECT_EQ(r.copied, 3 + tableFiles + 2);
  EXPECT_EQ(lines.front(), "Copia archivi in corso");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Copia del documento foto.jpg in corso"), lines.end());
  ASSERT_EQ(sink_.Entries().size(), 1u);
  EXPECT_EQ(sink_.Entries()[0].event, RecordingSink::Event::Information);
  EXPECT_EQ(shell::TotloValue(), "");
}

TEST_F(SbackTest, FailedCopiesAreNamedInTheSummary) {
  fs::remove(Year() + "iva.tdz");
  fs::remove(Data() + "guses.tdz");
  const BackupResult r = RunBackup(Target());
  EXPECT_EQ(r.failed, (std::vector<std::string>{Data() + "guses.tdz", Year() + "iva.tdz"}));
  const std::vector<std::string> warnings = sink_.Texts(RecordingSink::Event::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "Salvataggio NON completo: 2 file non copiati:\r- " + Data() + "guses.tdz\r- " + Year() +
                             "iva.tdz\rRipetere il salvataggio.");
}

TEST_F(SbackTest, RefusedTargets) {
  const struct {
    std::string target;
    std::string_view line;
  } cases[] = {
      {"", kBackupRefused},
      {root_.file("missing/"), kBackupRefused},
      {Data(), kBackupInsideData},
      {Year() + "doc", kBackupInsideData},
      {root_.file("data/../data/2024/"), kBackupInsideData},
  };
  for (const auto& c : cases) {
    std::string said;
    const BackupResult r = RunBackup(c.target, [&said](std::string_view l) { said = l; });
    EXPECT_FALSE(r.started) << c.target;
    EXPECT_EQ(said, c.line) << c.target;
  }
  EXPECT_TRUE(sink_.Entries().empty());
  EXPECT_FALSE(fs::exists(Year() + "doc/2024"));
}

TEST_F(SbackTest, AnotherExclusiveOperationStopsTheBackup) {
  ini::IniFile shared(Data() + "zubo.ini");
  ASSERT_TRUE(shared.WriteString("Srv", "TotLo", "2luigi"));
  const BackupResult r = RunBackup(Target());
  EXPECT_FALSE(r.started);
  EXPECT_EQ(r.copied, 0);
  EXPECT_FALSE(fs::exists(Target() + "2024"));
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Warning).size(), 1u);
}

}  // namespace sback_test
}  // namespace data
