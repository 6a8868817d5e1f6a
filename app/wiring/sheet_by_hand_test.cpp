// The by-hand work-sheet tool on a data folder the program made: the sheet
// opens in the year asked for, on the firm's settings, with no box, however
// the workstation's own folder was left.
#include "production/sheet_by_hand.h"

#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>

#include "app/wiring/fresh_data_folder_test_support.h"
#include "base/fileini.h"
#include "base/globals.h"
#include "data/table_folders.h"
#include "platform/testing/tempdir.h"

namespace {

class SheetByHandTest : public wiring::testsupport::FreshDataFolderTest {
 protected:
  // What a new process of the tool starts from: nothing of this one's log-in.
  void AsANewProcess() {
    shell::Globals& g = shell::Glob();
    g.dataFolder.clear();
    g.programFolder.clear();
    g.workingYear.clear();
    g.yearFolder.clear();
    data::SetTableFolders({});
  }
};

TEST_F(SheetByHandTest, OpensInTheYearAskedOnTheFirmsSettings) {
  LogInWithYears({"2025", "2026"});
  ASSERT_TRUE(shell::FILEINI(data_.file("zubo.ini")).WRITESTRING("Produzione", "OraSt", "25"));
  AsANewProcess();
  // The workstation last worked in 2025 and names no data folder.
  testing_support::TempDir program;
  ASSERT_TRUE(shell::FILEINI(program.file("zubo.ini")).WRITESTRING("Directories", "Anno", "2025"));

  std::string error;
  const std::string data = data_.path().substr(0, data_.path().size() - 1);  // typed without "/"
  auto window = production::OpenSheetByHand({data, "2026", program.path(), "26         1", ""}, &error);
  ASSERT_NE(window, nullptr) << error;
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_TRUE(sink_.Entries().empty()) << sink_.Entries().front().text;
  EXPECT_EQ(shell::Glob().workingYear, "2026");
  EXPECT_EQ(shell::Glob().yearFolder, data_.path() + "2026/");
  EXPECT_EQ(shell::Glob().settings.oraSt, 25);
  EXPECT_EQ(std::filesystem::path(window->Rows().Path()).parent_path().string() + "/", data_.path() + "2026/");
  EXPECT_EQ(window->Mode(), 0);
  EXPECT_EQ(QApplication::focusWidget() == nullptr ? nullptr : QApplication::focusWidget()->window(), window.get());
}

TEST_F(SheetByHandTest, AYearWithoutItsFolderOpensNothing) {
  LogInWithYears({"2026"});
  AsANewProcess();
  testing_support::TempDir program;
  std::string error;
  EXPECT_EQ(production::OpenSheetByHand({data_.path(), "2031", program.path(), "26         1", ""}, &error), nullptr);
  EXPECT_NE(error.find("2031"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(data_.file("2031")));
  EXPECT_EQ(production::OpenSheetByHand({data_.file("altro"), "2026", program.path(), "26         1", ""}, &error),
            nullptr);
  EXPECT_NE(error.find("altro"), std::string::npos) << error;
}

}  // namespace
