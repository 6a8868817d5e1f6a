// SETPARA: the account settings come from their fixed records of PARAC.
#include "shell/setpara.h"

#include <gtest/gtest.h>

#include "data/strufilapp.h"
#include "platform/db/dbserver.h"
#include "shell/shell_test_util.h"

namespace setpara_test {

class SetparaTest : public shell::shelltest::ShellTest {};

TEST_F(SetparaTest, ReadsTheElevenRecordsTrimmed) {
  const std::string folder = data_.path();
  ASSERT_TRUE(db::DbServer::Create(folder + "parac.tdz", data::FieldSpecs(*data::FindTable("PARAC"))).ok());
  {
    db::DbServer t;
    ASSERT_TRUE(t.OpenIn(folder, "parac"));
    for (int r = 1; r <= 23; ++r) {
      ASSERT_TRUE(t.Append());
      ASSERT_TRUE(t.FieldPut("SVAL", "R" + std::to_string(r) + "  "));
      ASSERT_TRUE(t.Commit());
    }
  }
  shell::AccountSettings a;
  ASSERT_TRUE(shell::ReadAccountSettings(folder, &a));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {a.ivaV, "R1"},    {a.ivaO, "R2"},    {a.ivaA, "R3"},      {a.ivaS, "R22"}, {a.ivaP, "R23"}, {a.mastroC, "R4"},
      {a.mastroF, "R5"}, {a.mastroCas, "R6"}, {a.ivaR, "R7"}, {a.utilP, "R8"},  {a.utilC, "R9"},
  };
  for (const auto& [got, want] : expected) EXPECT_EQ(got, want);

  // A short table leaves the missing settings empty; no table, all empty.
  testing_support::TempDir other;
  EXPECT_FALSE(shell::ReadAccountSettings(other.path(), &a));
  EXPECT_EQ(a.ivaV, "");
}

}  // namespace setpara_test
