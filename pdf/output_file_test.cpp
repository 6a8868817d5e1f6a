#include "pdf/output_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "platform/testing/failing_writes.h"
#include "platform/testing/processes.h"
#include "platform/testing/tempdir.h"

namespace pdf {
namespace {

using testing_support::TempDir;

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) out.insert(e.path().filename().string());
  return out;
}

// Where files without a name are not available (a network share), a write
// killed half-way leaves only a hidden temporary file that does not carry
// the finished file's extension; the next write into the folder, by either
// way of writing, removes such a leftover once no write can still own it.
TEST(OutputFileTest, AKilledWriteLeavesOnlyAHiddenTemporaryFileThatTheNextWriteRemoves) {
  using Writer = std::function<WriteResult(const std::string&, const std::vector<std::string_view>&)>;
  const std::pair<const char*, Writer> writers[] = {
      {"temporary name", [](const std::string& p, const auto& pieces) { return WriteUnderTemporaryName(p, pieces); }},
      {"unnamed file", [](const std::string& p, const auto& pieces) { return WriteFileAtomically(p, pieces); }},
  };
  for (const auto& [what, writer] : writers) {
    TempDir dir;
    const std::string file = dir.file("Marzo.cbi");
    const auto killed = testing_support::RunTogether(1, [&](int) {
      testing_support::KillAtWrite(2);
      WriteUnderTemporaryName(file, {"first piece ", "second piece"});
      return 0;
    });
    ASSERT_EQ(killed, std::vector<int>{-1}) << what;
    const std::set<std::string> left = Names(dir.path());
    ASSERT_EQ(left.size(), 1u) << what;
    const std::string leftover = *left.begin();
    EXPECT_EQ(leftover.substr(0, 7), ".Marzo.") << leftover;
    EXPECT_EQ(leftover.size(), std::string(".Marzo.XXXXXX.tmp").size()) << leftover;
    EXPECT_EQ(leftover.find(".cbi"), std::string::npos) << leftover;

    // The leftover grows old; a fresh temporary file may be another
    // workstation's write in progress and stays, as do other files.
    std::filesystem::last_write_time(dir.file(leftover),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::minutes(11));
    testing_support::WriteFileBytes(dir.file(".Aprile.Q1w2E3.tmp"), "in progress");
    testing_support::WriteFileBytes(dir.file("Aprile.cbi.tmp"), "not ours");
    testing_support::WriteFileBytes(dir.file(".profile"), "not ours");
    ASSERT_EQ(writer(file, {"first piece ", "second piece"}), WriteResult::kOk) << what;
    EXPECT_EQ(testing_support::ReadFileBytes(file), "first piece second piece") << what;
    EXPECT_EQ(Names(dir.path()),
              (std::set<std::string>{"Marzo.cbi", ".Aprile.Q1w2E3.tmp", "Aprile.cbi.tmp", ".profile"}))
        << what;
  }
}

TEST(OutputFileTest, AWriteThatFailsLeavesTheOldFileAndNoTemporaryOne) {
  TempDir dir;
  const std::string file = dir.file("Marzo.cbi");
  ASSERT_EQ(WriteUnderTemporaryName(file, {"old"}), WriteResult::kOk);
  const auto failed = testing_support::RunTogether(1, [&](int) {
    testing_support::FailWritesFrom(1, ENOSPC);
    int error = 0;
    return WriteUnderTemporaryName(file, {"new"}, &error) == WriteResult::kWriteFailed && error == ENOSPC ? 0 : 1;
  });
  EXPECT_EQ(failed, std::vector<int>{0});
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"Marzo.cbi"});
  EXPECT_EQ(testing_support::ReadFileBytes(file), "old");
}

}  // namespace
}  // namespace pdf
