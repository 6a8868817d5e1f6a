#include "registry/anafattp.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "registry/registry_test_support.h"

namespace anafattp_test {

using registry::ANAFATTP;

class AnafattpTest : public registry::testsupport::RegistryTest {
 protected:
  static void AddTotal(const std::string& folder, const std::string& nome, const std::string& year, double totc) {
    ANAFATTP t(folder);
    ASSERT_TRUE(t.Append());
    ASSERT_TRUE(t.NOME(nome) && t.ANNO(year) && t.TOTC(totc));
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }
};

// A subject's scope holds its own years, oldest first, and never the rows
// of a longer name that begins with the same words.
TEST_F(AnafattpTest, ScopeHoldsOnlyTheSubjectsOwnYears) {
  AddTotal(folders_.year, "ROSSI MARIO", "2022", 5);
  AddTotal(folders_.year, "ROSSI", "2023", 2);
  AddTotal(folders_.year, "ROSSI", "2021", 1);
  ANAFATTP t({}, true, true);
  ASSERT_TRUE(t.ScopeTo("ROSSI"));
  std::vector<std::string> years;
  for (; !t.Eof(); t.Skip(1)) years.push_back(t.ANNO());
  EXPECT_EQ(years, (std::vector<std::string>{"2021", "2023"}));
  EXPECT_TRUE(t.FindYear("ROSSI MARIO", "2022"));
  EXPECT_FALSE(t.FindYear("ROSSI", "2022"));
}

}  // namespace anafattp_test
