// Case-insensitive lookup of one name in a folder.
#include "platform/os/file_case.h"

#include <gtest/gtest.h>

#include "platform/testing/tempdir.h"

namespace {

TEST(ExistingName, FindsTheStoredSpelling) {
  testing_support::TempDir dir;
  for (const char* name : {"S_BIL.CDX", "MaccUt.tdz", "CommVo.tdz", "commvo.TDZ", "perché.ini"}) {
    ASSERT_TRUE(testing_support::WriteFileBytes(dir.file(name), "x"));
  }
  struct Case {
    const char* asked;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"s_bil.cdx", "S_BIL.CDX"},   {"S_Bil.Cdx", "S_BIL.CDX"},  {"maccut.tdz", "MaccUt.tdz"},
      {"CommVo.tdz", "CommVo.tdz"},  // the exact spelling wins
      {"COMMVO.TDZ", "CommVo.tdz"},  // else the first in byte order
      {"PERCHÉ.INI", "perché.ini"},  {"missing.tdz", std::nullopt}, {"s_bil", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(os::ExistingName(dir.path(), c.asked), c.expected) << c.asked;
  EXPECT_EQ(os::ExistingName(dir.path() + "nofolder/", "x"), std::nullopt);
}

}  // namespace
