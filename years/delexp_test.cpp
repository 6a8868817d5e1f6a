#include "years/delexp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/testing/tempdir.h"

namespace years {
namespace {

namespace fs = std::filesystem;

class DelexpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"prog", "inst", "inst/lib", "data", "data/2024", "exp", "exp/sub", "elsewhere"}) {
      fs::create_directories(root_.file(d));
    }
    for (const char* f : {"exp/a.csv", "exp/b.txt", "exp/.hidden", "exp/sub/c.csv", "prog/x.tmp", "prog/X.TMP",
                          "prog/x.txt", "inst/updlo", "inst/lib/fonts.afm", "data/2024/movidoc.tdz", "data/keep.ini"}) {
      std::ofstream(root_.file(f)) << "x";
    }
    folders_ = {root_.file("exp/"), root_.file("prog/"), root_.file("inst/"), root_.file("data/"),
                {root_.file("data/2024/")}};
  }
  bool Exists(const char* f) { return fs::exists(root_.file(f)); }

  testing_support::TempDir root_;
  DelexpFolders folders_;
};

TEST_F(DelexpTest, ErasesTheExportFilesAndTheProgramsTemporaryFiles) {
  const DelexpReport report = DELEXP(folders_);
  EXPECT_EQ(report.refusal, "");
  EXPECT_FALSE(Exists("exp/a.csv"));
  EXPECT_FALSE(Exists("exp/b.txt"));
  EXPECT_TRUE(Exists("exp/.hidden"));
  EXPECT_TRUE(Exists("exp/sub/c.csv"));
  EXPECT_FALSE(Exists("prog/x.tmp"));
  EXPECT_FALSE(Exists("prog/X.TMP"));
  EXPECT_TRUE(Exists("prog/x.txt"));
  EXPECT_EQ(report.erased, 4);
}

// A folder that is, holds or lies in the program, install, data or a year
// folder is never emptied, however it is spelt; the temporary files go all
// the same.
TEST_F(DelexpTest, RefusesUnsetMissingAndGuardedFolders) {
  const struct {
    std::string exportFolder;
    const char* survivor;
  } cases[] = {
      {"", "data/keep.ini"},
      {"   ", "data/keep.ini"},
      {root_.file("missing/"), "data/keep.ini"},
      {root_.file("data/"), "data/keep.ini"},
      {root_.file("data"), "data/keep.ini"},
      {root_.file("elsewhere/../data/2024/"), "data/2024/movidoc.tdz"},
      {root_.file("prog/"), "prog/x.txt"},
      // The install folder apart from the program folder, as under a
      // development run: what ships with the program stays.
      {root_.file("inst/"), "inst/updlo"},
      {root_.file("inst/lib/"), "inst/lib/fonts.afm"},
      {root_.file("elsewhere/../inst"), "inst/updlo"},
      {root_.file(""), "data/keep.ini"},  // holds them all
  };
  for (const auto& c : cases) {
    DelexpFolders folders = folders_;
    folders.exportFolder = c.exportFolder;
    const DelexpReport report = DELEXP(folders);
    EXPECT_NE(report.refusal, "") << c.exportFolder;
    EXPECT_TRUE(Exists(c.survivor)) << c.exportFolder;
    EXPECT_TRUE(Exists("exp/a.csv")) << c.exportFolder;
  }
  EXPECT_FALSE(Exists("prog/x.tmp"));
}

TEST_F(DelexpTest, ALinkToTheDataFolderIsRefused) {
  fs::create_directory_symlink(root_.file("data"), root_.file("link"));
  folders_.exportFolder = root_.file("link/");
  EXPECT_NE(DELEXP(folders_).refusal, "");
  EXPECT_TRUE(Exists("data/keep.ini"));
}

}  // namespace
}  // namespace years
