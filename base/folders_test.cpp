/*
 * Tests the folder rules on real directories under a temporary folder, because name matching,
 * creation and the year scan all depend on what is on disk. Expected paths are written with the
 * spelling of the disk, not that of the call, wherever the two differ.
 */
#include "base/folders.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/testing/tempdir.h"

namespace folders_test {

using testing_support::TempDir;

// ASSERT_EQ returns from the function it stands in, which must therefore be void; a failure here
// ends the helper, not the calling test.
void MakeDir(const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0777), 0) << path; }

TEST(FoldersTest, WithSlash) {
  EXPECT_EQ(shell::WithSlash(""), "");
  EXPECT_EQ(shell::WithSlash("/a"), "/a/");
  EXPECT_EQ(shell::WithSlash("/a//"), "/a/");
  EXPECT_EQ(shell::WithSlash("/"), "/");
}

TEST(FoldersTest, WindowsPathsAndMixedCaseNames) {
  TempDir tmp;
  MakeDir(tmp.file("Dati"));
  MakeDir(tmp.file("Dati/2022"));
  ASSERT_TRUE(testing_support::WriteFileBytes(tmp.file("Dati/ZUBO.INI"), "[Srv]\r\n"));

  // A stored Windows path with "\" finds the folder whatever its case.
  const std::string stored = tmp.path() + "dati\\2022\\";
  std::string withBackslashes = stored;
  // "dati" takes the spelling "Dati" found on disk, and the closing separator is kept.
  EXPECT_EQ(shell::NativePath(withBackslashes), tmp.path() + "Dati/2022/");
  EXPECT_EQ(shell::InFolder(tmp.path() + "Dati/", "zubo.ini"), tmp.path() + "Dati/ZUBO.INI");
  // A name that does not exist stays as given (it will be created so).
  EXPECT_EQ(shell::InFolder(tmp.path() + "Dati/", "qmloi"), tmp.path() + "Dati/qmloi");
  // The blanks are trimmed, "DATI" is matched to "Dati" and the missing slash is added.
  EXPECT_EQ(shell::DataFolderFrom("  " + tmp.path() + "DATI  ", tmp.path()), tmp.path() + "Dati/");
  EXPECT_EQ(shell::DataFolderFrom("", tmp.path() + "prog/"), tmp.path() + "prog/");
}

TEST(FoldersTest, ProgramFolderChoice) {
  TempDir tmp;
  // "--x" comes first to show that other options are passed over.
  const std::vector<std::string> args = {"--x", "--program-folder", tmp.path() + "over"};
  EXPECT_EQ(shell::ProgramFolderArgument(args), tmp.path() + "over");
  EXPECT_EQ(shell::ProgramFolderArgument({"--program-folder=/p"}), "/p");
  EXPECT_EQ(shell::ProgramFolderArgument({"--program-folder"}), std::nullopt);
  EXPECT_EQ(shell::ProgramFolderArgument({}), std::nullopt);

  // The override wins and is created.
  EXPECT_EQ(shell::ResolveProgramFolder(tmp.path() + "over", tmp.path(), "", ""), tmp.path() + "over/");
  // A writable executable folder is the program folder.
  EXPECT_EQ(shell::ResolveProgramFolder(std::nullopt, tmp.path(), "", ""), tmp.path());
  // Otherwise $XDG_DATA_HOME/zubo, else ~/.local/share/zubo, created.
  const std::string missing = tmp.path() + "no/such/bin/";
  // The executable folder does not exist, so it is not writable and the next choice is taken.
  EXPECT_EQ(shell::ResolveProgramFolder(std::nullopt, missing, tmp.path() + "xdg", ""), tmp.path() + "xdg/zubo/");
  EXPECT_EQ(shell::ResolveProgramFolder(std::nullopt, missing, "", tmp.path() + "home"),
            tmp.path() + "home/.local/share/zubo/");
  struct stat st;
  // The returned path alone would not prove that the folders were made.
  EXPECT_EQ(::stat((tmp.path() + "home/.local/share/zubo").c_str(), &st), 0);
  // With neither a data home nor a home there is nowhere left to go.
  EXPECT_EQ(shell::ResolveProgramFolder(std::nullopt, missing, "", ""), std::nullopt);
}

TEST(FoldersTest, NetworkFlag) {
  TempDir tmp;
  MakeDir(tmp.file("data"));
  EXPECT_FALSE(shell::IsNetworkDataFolder(tmp.path(), tmp.path()));
  // The two texts differ but name one directory, so the comparison of texts is not enough and the
  // disk must be asked.
  EXPECT_FALSE(shell::IsNetworkDataFolder(tmp.path() + "data/../", tmp.path()));
  EXPECT_TRUE(shell::IsNetworkDataFolder(tmp.path() + "data/", tmp.path()));
}

TEST(FoldersTest, YearFolders) {
  TempDir tmp;
  for (const char* name : {"2023", "2021", "20222", "abcd", "tmp"}) MakeDir(tmp.file(name));
  // "2020" passes the digit test, so only the test for a directory keeps it out of the list.
  ASSERT_TRUE(testing_support::WriteFileBytes(tmp.file("2020"), "a file, not a folder"));
  // "2023" was made before "2021", so the result also shows the sorting.
  EXPECT_EQ(shell::ScanYearFolders(tmp.path()), (std::vector<std::string>{"2021", "2023"}));
  EXPECT_EQ(shell::YearFolderOf(tmp.path(), "2023"), tmp.path() + "2023/");
  EXPECT_EQ(shell::TempFolderOf(tmp.path()), tmp.path() + "tmp/");
  EXPECT_EQ(shell::PreviousYearFolderOf(tmp.path(), "2024"), tmp.path() + "2023/");
  EXPECT_EQ(shell::PreviousYearFolderOf(tmp.path(), "24"), "");
  EXPECT_EQ(shell::DocFolderOf(tmp.path() + "2023/"), tmp.path() + "2023/doc/");
  EXPECT_EQ(shell::ExportFolderFrom(""), "");
  // "TMP" finds the "tmp" made above; the blanks go, and the backslash becomes the closing slash.
  EXPECT_EQ(shell::ExportFolderFrom(" " + tmp.path() + "TMP\\ "), tmp.path() + "tmp/");

  EXPECT_EQ(shell::MakeYearFolder(tmp.path(), "2024"), shell::YearFolderResult::Created);
  struct stat st;
  // Finding "doc" proves the year folder as well, since it lies inside it.
  EXPECT_EQ(::stat(tmp.file("2024/doc").c_str(), &st), 0);
  // Made meanwhile by another workstation: taken, not a failure.
  EXPECT_EQ(shell::MakeYearFolder(tmp.path(), "2024"), shell::YearFolderResult::AlreadyThere);
  // A year folder without its "doc" gets one.
  EXPECT_EQ(shell::MakeYearFolder(tmp.path(), "2023"), shell::YearFolderResult::Created);
  EXPECT_EQ(shell::MakeYearFolder(tmp.path(), "24"), shell::YearFolderResult::Failed);
  // The year is valid here; it is the missing parent folder that makes mkdir fail.
  EXPECT_EQ(shell::MakeYearFolder(tmp.path() + "missing/", "2025"), shell::YearFolderResult::Failed);
  // "2024" has joined the list, while the refused "24" and "2025" left nothing behind.
  EXPECT_EQ(shell::ScanYearFolders(tmp.path()), (std::vector<std::string>{"2021", "2023", "2024"}));
}

}  // namespace folders_test
