/*
 * Checks the form of a log line, the file each type goes to, the refused types and folders, and
 * that processes writing at once never mix their lines.
 */
#include "base/logg.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>

#include "base/globals.h"
#include "base/strhelp.h"
#include "platform/testing/tempdir.h"

namespace logg_test {

using testing_support::ReadFileBytes;
using testing_support::TempDir;

TEST(LoggTest, LineFormatAndFiles) {
  TempDir tmp;
  shell::GlobalsGuard guard;
  shell::Glob().operatorName = "Mario";
  shell::Glob().networkName = "pc-cassa";
  ASSERT_TRUE(shell::LOGG("e", "Vuoto numerazione doc. tipo F n° 12", tmp.path()));
  ASSERT_TRUE(shell::LOGG("i", "Invio riga\r\nseconda", tmp.path()));
  ASSERT_TRUE(shell::LOGG("i", "Invio 2", tmp.path()));

  const std::string events = ReadFileBytes(tmp.file("qmloepc-cassa"));
  // The degree sign must arrive as the one Windows-1252 byte B0, not as its two UTF-8 bytes.
  const std::regex line(R"(\[\d\d/\d\d/\d\d-\d\d:\d\d:\d\d\] Mario - Vuoto numerazione doc\. tipo F n\xb0 12\r\n)");
  EXPECT_TRUE(std::regex_match(events, line)) << events;

  const std::string sends = ReadFileBytes(tmp.file("qmloi"));
  const auto lines = shell::SUBPAR(sends, "\r\n");
  ASSERT_EQ(lines.size(), 2u) << sends;
  EXPECT_NE(lines[0].find("] Mario - Invio riga seconda"), std::string::npos);  // one call, one line
  EXPECT_NE(lines[1].find("] Mario - Invio 2"), std::string::npos);
}

TEST(LoggTest, RefusesWhatIsNotALetterAndUnwritableFolders) {
  TempDir tmp;
  EXPECT_FALSE(shell::LOGG("", "x", tmp.path()));
  EXPECT_FALSE(shell::LOGG("../x", "x", tmp.path()));
  EXPECT_FALSE(shell::LOGG("1", "x", tmp.path()));
  // Opening creates a missing file but not a missing folder.
  EXPECT_FALSE(shell::LOGG("e", "x", tmp.path() + "missing/"));
  shell::GlobalsGuard guard;
  shell::Glob().networkName = "../../evil";
  // Both slashes become "_", so the name stays one file inside the folder.
  EXPECT_EQ(shell::LogFilePath("e", tmp.path()), tmp.path() + "qmloe.._.._evil");
}

// Four processes append 200 lines each to one file, so 800 whole lines are expected.
TEST(LoggTest, WorkstationsAppendWholeLines) {
  TempDir tmp;
  constexpr int kProcesses = 4;
  constexpr int kLines = 200;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child works on its own copy of the globals and leaves through _exit, so its TempDir
    // destructor does not run and the folder stays for the others.
    if (pid == 0) {
      shell::Glob().operatorName = "op" + std::to_string(p);
      bool ok = true;
      for (int i = 0; i < kLines; ++i) ok = shell::LOGG("i", std::string(100, static_cast<char>('a' + p)), tmp.path()) && ok;
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const auto lines = shell::SUBPAR(ReadFileBytes(tmp.file("qmloi")), "\r\n");
  ASSERT_EQ(lines.size(), static_cast<size_t>(kProcesses * kLines));
  // One letter followed by 99 repeats of itself makes the 100 characters of a call; a line holding
  // pieces of two children would not match.
  const std::regex whole(R"(\[[^\]]+\] op(\d) - ([a-d])\2{99})");
  for (const std::string& l : lines) EXPECT_TRUE(std::regex_match(l, whole)) << l;
}

}  // namespace logg_test
