// The table cursor over a table and index written by another program: a
// FoxPro table whose structural index is out of date (each tag holds only the
// first record). The cursor opens it, seeks what the index holds, the index
// check reports the difference, and a rebuild makes every tag whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/db/dbserver.h"
#include "platform/db/dbserver_test_util.h"
#include "platform/testing/tempdir.h"

namespace db::dbtest {
namespace {

TEST(DbServerForeign, FoxProTableWithStaleStructuralIndex) {
  const std::string fixtures = testing_support::FixturesDir() + "dbf/";
  if (!std::filesystem::exists(fixtures + "issue115.dbf")) GTEST_SKIP() << "fixture missing";
  testing_support::TempDir dir;
  std::filesystem::copy_file(fixtures + "issue115.dbf", dir.file("issue115.dbf"));
  std::filesystem::copy_file(fixtures + "issue115.cdx", dir.file("issue115.cdx"));
  std::filesystem::permissions(dir.file("issue115.dbf"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  std::filesystem::permissions(dir.file("issue115.cdx"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);

  DbServer t;
  ASSERT_TRUE(t.Open(dir.file("issue115.dbf"), false)) << t.Status().ToString();
  ASSERT_EQ(t.OrderCount(), 2);
  EXPECT_EQ(t.OrderName(1), "DENUMIRE");
  EXPECT_EQ(t.OrderKey(2), "cod");
  EXPECT_EQ(t.FieldPos("denumire"), 2);
  ASSERT_TRUE(t.GoTo(1));
  EXPECT_EQ(Text(t.FieldGet(1)), "0001");

  ASSERT_TRUE(t.SetOrder("denumire"));
  EXPECT_TRUE(t.Seek(std::string("AGENT")));
  EXPECT_EQ(t.RecNo(), 1u);
  EXPECT_TRUE(t.CheckIndexes().IsCorrupt());  // one key per tag, more records

  ASSERT_TRUE(t.Reindex()) << t.Status().ToString();
  EXPECT_TRUE(t.CheckIndexes().ok()) << t.CheckIndexes().ToString();
  EXPECT_EQ(t.OrderName(2), "COD");
  EXPECT_EQ(Walk(t).size(), t.CountLive());
  ASSERT_TRUE(t.SetOrder("COD"));
  EXPECT_TRUE(t.Seek(std::string("0002")));
  EXPECT_EQ(t.RecNo(), 2u);
}

TEST(DbServerForeign, FoxPro2TableWithMemosReadsEveryRecord) {
  const std::string path = testing_support::FixturesDir() + "dbf/Foxpro2.dbf";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "fixture missing";
  DbServer t;
  ASSERT_TRUE(t.Open(path, true, true)) << t.Status().ToString();
  EXPECT_EQ(t.OrderCount(), 0);
  size_t memoBytes = 0;
  uint32_t visited = 0;
  for (t.GoTop(); !t.Eof(); t.Skip(1)) {
    ++visited;
    for (int i = 1; i <= t.FieldCount(); ++i) {
      const Value v = t.FieldGet(i);
      if (t.Fields()[i - 1].type == 'M') memoBytes += Text(v).size();
    }
  }
  EXPECT_EQ(visited, t.CountLive());
  EXPECT_GT(memoBytes, 0u);
}

}  // namespace
}  // namespace db::dbtest
