// The customer export: its rows, the whole view walked without moving the
// form's table, commas that never shift a column, the switch and the list.
#include "registry/expocli.h"

#include <gtest/gtest.h>

#include "base/globals.h"
#include "base/rwvalini.h"
#include "platform/rt/text.h"
#include "platform/testing/tempdir.h"
#include "registry/registry_test_support.h"

namespace registry {
namespace {

using testsupport::RegistryTest;

// The stored values carry padding, commas and inner blanks, so each kind of cleaning in ExpocliRow
// shows in the expected row.
TEST_F(RegistryTest, ExportRowOfACustomer) {
  AddSubject("ROSSI", {{"COCLIFO", "        12"}, {"RAGSOC", "ROSSI, BIANCHI & C."}, {"PIVA", "00488410010"},
                       {"EMAIL", "a@b.it"}, {"TEL", "02 123 456"}, {"INDIRIZZO", "VIA ROMA, 1"},
                       {"CITTA", "MILANO"}, {"PROV", " MI"}, {"CAP", "20100"}});
  ANAGRAFI t;
  ASSERT_TRUE(t.FindNome("ROSSI"));
  // The comma after ROSSI turns into a second blank before the name is padded to 46, and the phone
  // number loses its inner blanks: "02 123 456" gives "02123456".
  EXPECT_EQ(ExpocliRow(t), (std::vector<std::string>{"12", rt::PadR("ROSSI  BIANCHI & C.", 46) + " p.iva:00488410010",
                                                     "a@b.it", "02123456", "VIA ROMA  1", "MILANO", "MI", "20100",
                                                     "", "", "0", ""}));
  EXPECT_EQ(ExpocliHeader().size(), 12u);
}

TEST_F(RegistryTest, TheWholeViewIsWalkedWithACursorOfItsOwn) {
  AddSubject("A", {{"T1", "X"}});
  AddSubject("B", {{"T1", "X"}});
  AddSubject("C", {{"T2", "X"}});
  ANAGRAFI t;
  ASSERT_TRUE(t.SelectKind("CLIENTI"));
  // Puts the table on B, the second customer, so a walk that moved the form's own cursor would
  // show in the checks below.
  t.Skip(1);
  const auto rows = ExpocliRows(t, true);
  ASSERT_EQ(rows.size(), 3u);  // header, A, B: the view's customers only
  EXPECT_EQ(rt::RTrim(t.NOME()), "B");
  EXPECT_FALSE(t.Eof());
  // Without the whole view the result is the header and the current subject, B.
  EXPECT_EQ(ExpocliRows(t, false).size(), 2u);
}

// The three attempts build on each other: switch missing, switch on but another list, then both
// conditions met. The file must still be absent after the first two, so their order matters.
TEST_F(RegistryTest, TheExportRunsOnlyWhenSwitchedOnFromTheCustomers) {
  shell::GlobalsGuard globals;
  shell::Glob().programFolder = folders_.program;
  shell::Glob().dataFolder = folders_.data;
  shell::Glob().settings.expDat = root_.file("exp/");
  // A stamp of 200700 is not below 200621, so only the current subject is exported.
  shell::Glob().settings.lic = "200700";
  std::filesystem::create_directory(root_.file("exp"));
  AddSubject("ROSSI", {{"T1", "X"}, {"RAGSOC", "ROSSI SPA"}, {"CITTA", "LODI, CENTRO"}});
  ANAGRAFI t;
  ASSERT_TRUE(t.FindNome("ROSSI"));
  EXPECT_FALSE(ExpocliEnabled());
  EXPOCLI(t, true);
  EXPECT_FALSE(std::filesystem::exists(root_.file("exp/expocli.csv")));
  shell::RWVALINI(true, false, {{"Directories", "ExpCli", "1"}});
  EXPOCLI(t, false);  // opened from another list
  EXPECT_FALSE(std::filesystem::exists(root_.file("exp/expocli.csv")));
  EXPOCLI(t, true);
  const std::string text = testing_support::ReadFileBytes(root_.file("exp/expocli.csv"));
  // Twelve columns need eleven separators, and header plus one row make 22. The comma stored in
  // "LODI, CENTRO" would make it 23 if it reached the file.
  EXPECT_EQ(std::count(text.begin(), text.end(), ','), 22);  // two lines of 12 columns
  EXPECT_NE(text.find("LODI  CENTRO"), std::string::npos);
}

}  // namespace
}  // namespace registry
