// The start-up check finds exactly the width tables that are not there, and
// the build ships all of them beside the executables.
#include "pdf/width_tables.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/testing/tempdir.h"

namespace {

TEST(WidthTables, MissingOnesAreListed) {
  testing_support::TempDir dir;
  EXPECT_EQ(pdf::MissingWidthTables(dir.path()).size(), 15u);
  for (const std::string& name : pdf::WidthTableFiles()) {
    if (name == "ean.ftb") continue;
    ASSERT_TRUE(testing_support::WriteFileBytes(dir.file(name), "*=>600\r\n"));
  }
  EXPECT_EQ(pdf::MissingWidthTables(dir.path()), std::vector<std::string>{"ean.ftb"});
}

TEST(WidthTables, TheBuildShipsEveryTable) {
  const std::string bin = std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/";
  EXPECT_TRUE(pdf::MissingWidthTables(bin).empty());
}

}  // namespace
