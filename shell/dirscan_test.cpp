// Year folders: the scan, a year made or taken, and the working-year check
// with and without the year chooser.
#include "shell/dirscan.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ini/ini_file.h"
#include "platform/rt/date.h"
#include "shell/shell_test_util.h"

namespace dirscan_test {

using Event = rt::RecordingSink::Event;
using shell::Glob;

class DirscanTest : public shell::shelltest::ShellTest {
 protected:
  void TearDown() override {
    shell::SetYearChooser({});
    shell::SetYearUpgrade({});
    ShellTest::TearDown();
  }
  void MakeFolder(const std::string& name) { std::filesystem::create_directories(data_.path() + name); }
  std::string LocalYear() const {
    return ini::IniFile(program_.file("zubo.ini")).GetString("Directories", "Anno");
  }
};

TEST_F(DirscanTest, AnEmptyDataFolderGetsTheCurrentYear) {
  const std::string year = std::to_string(rt::Date::Today().Year());
  EXPECT_FALSE(shell::DIRSCAN());
  EXPECT_EQ(Glob().yearList, (std::vector<std::string>{year}));
  EXPECT_TRUE(std::filesystem::is_directory(data_.path() + year + "/doc"));
}

TEST_F(DirscanTest, OnlyFourDigitFoldersAreYears) {
  for (const char* name : {"2023", "2021", "tmp", "20245", "abcd", "2022x"}) MakeFolder(name);
  EXPECT_FALSE(shell::DIRSCAN());
  EXPECT_EQ(Glob().yearList, (std::vector<std::string>{"2021", "2023"}));
}

TEST_F(DirscanTest, AYearMadeOrFoundBecomesTheWorkingYear) {
  int upgrades = 0;
  shell::SetYearUpgrade([&] { ++upgrades; });
  ASSERT_FALSE(shell::DIRSCAN());
  EXPECT_FALSE(shell::DIRSCAN("2019"));
  EXPECT_EQ(Glob().workingYear, "2019");
  EXPECT_EQ(Glob().yearFolder, data_.path() + "2019/");
  EXPECT_EQ(LocalYear(), "2019");
  // Made by another workstation meanwhile: taken as it is.
  MakeFolder("2018/doc");
  EXPECT_FALSE(shell::DIRSCAN("2018"));
  EXPECT_EQ(Glob().workingYear, "2018");
  EXPECT_EQ(upgrades, 2);
  EXPECT_TRUE(sink_.Entries().empty());
  // Not a year: refused with the message, nothing changes.
  EXPECT_TRUE(shell::DIRSCAN("18"));
  EXPECT_EQ(sink_.Texts(Event::Error).size(), 1u);
  EXPECT_EQ(Glob().workingYear, "2018");
}

TEST_F(DirscanTest, WorkingYearCheck) {
  MakeFolder("2020/doc");
  MakeFolder("2021/doc");
  ASSERT_FALSE(shell::DIRSCAN());

  Glob().workingYear = "2021";
  EXPECT_TRUE(shell::DIRTEST());
  EXPECT_EQ(Glob().yearFolder, data_.path() + "2021/");

  // A year that is not there, and no chooser: the start ends.
  Glob().workingYear = "2030";
  EXPECT_FALSE(shell::DIRTEST());
  EXPECT_EQ(sink_.Texts(Event::Error).size(), 1u);

  // The chooser decides when it is there.
  int asked = 0;
  shell::SetYearChooser([&] { ++asked; return !shell::DIRSCAN("2020"); });
  EXPECT_TRUE(shell::DIRTEST());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Glob().workingYear, "2020");
}

// A first start: the year the scan made is the working year at once, with
// its tables; the chooser, which could only say that the working year has
// no folder, is not shown. The same when this workstation never chose a
// year and the data folder has one.
TEST_F(DirscanTest, TheFirstYearIsTakenWithoutAsking) {
  int asked = 0;
  int upgrades = 0;
  shell::SetYearChooser([&] { ++asked; return false; });
  shell::SetYearUpgrade([&] { ++upgrades; });
  const std::string year = std::to_string(rt::Date::Today().Year());
  for (const std::string working : {"", "2001"}) {
    SCOPED_TRACE("working year '" + working + "'");
    std::filesystem::remove_all(data_.path() + year);
    Glob().workingYear = working;
    ASSERT_FALSE(shell::DIRSCAN());
    EXPECT_TRUE(shell::DIRTEST());
    EXPECT_EQ(Glob().workingYear, year);
    EXPECT_EQ(LocalYear(), year);
  }
  EXPECT_EQ(upgrades, 2);
  Glob().workingYear.clear();
  ASSERT_FALSE(shell::DIRSCAN());  // found, not made
  EXPECT_TRUE(shell::DIRTEST());
  EXPECT_EQ(asked, 0);
  // A year of this workstation whose folder went: the user chooses.
  Glob().workingYear = "2001";
  ASSERT_FALSE(shell::DIRSCAN());
  EXPECT_FALSE(shell::DIRTEST());
  EXPECT_EQ(asked, 1);
}

TEST_F(DirscanTest, TheOnlyYearIsTakenWhenThereIsNoChooser) {
  MakeFolder("2022/doc");
  ASSERT_FALSE(shell::DIRSCAN());
  EXPECT_TRUE(shell::DIRTEST());
  EXPECT_EQ(Glob().workingYear, "2022");
  EXPECT_EQ(LocalYear(), "2022");
}

}  // namespace dirscan_test
