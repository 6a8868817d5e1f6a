#include "registry/anafattp.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/rt/text.h"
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
  // The rows of a folder's file as "name|year|totc", in index order.
  static std::vector<std::string> Rows(const std::string& folder) {
    ANAFATTP t(folder, true, true);
    std::vector<std::string> rows;
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      rows.push_back(rt::RTrim(t.NOME()) + "|" + t.ANNO() + "|" + std::to_string(static_cast<int>(t.TOTC())));
    }
    return rows;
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

// The closing year's rows: customers and suppliers only, one row each, none
// added twice, rows of earlier years left alone.
TEST_F(AnafattpTest, ClosingYearRowsOncePerCustomerOrSupplier) {
  AddSubject("CLIENTE", {{"T1", std::string("X")}});
  AddSubject("ENTRAMBI", {{"T1", std::string("X")}, {"T2", std::string("X")}});
  AddSubject("FORNITORE", {{"T2", std::string("X")}});
  AddSubject("SEDE", {{"T4", std::string("X")}});
  const std::string newYear = root_.file("2025/");
  std::filesystem::create_directory(newYear);
  data::testsupport::MakeTables({folders_.data, folders_.program, newYear}, {"ANAFATTP"});
  AddTotal(newYear, "CLIENTE", "2024", 700);
  AddTotal(newYear, "CLIENTE", "2023", 300);

  ASSERT_TRUE(registry::TOTCFPRE("2024", folders_.year, newYear));
  const std::vector<std::string> expected = {"CLIENTE|2023|300", "CLIENTE|2024|700", "ENTRAMBI|2024|0",
                                             "FORNITORE|2024|0"};
  EXPECT_EQ(Rows(newYear), expected);
  ASSERT_TRUE(registry::TOTCFPRE("2024", folders_.year, newYear));
  EXPECT_EQ(Rows(newYear), expected);
  EXPECT_TRUE(Rows(folders_.year).empty());
}

}  // namespace anafattp_test
