// The end of a run: logout logged, own flag released (another's kept),
// session row and lock notes gone, temporary files deleted.
#include "shell/shutdown.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/totlo.h"
#include "data/strufilapp.h"
#include "platform/db/dbserver.h"
#include "platform/ini/ini_file.h"
#include "shell/guses.h"
#include "shell/shell_tables.h"
#include "shell/shell_test_util.h"

namespace shutdown_test {

using shell::Glob;

class ShutdownTest : public shell::shelltest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    Glob().operatorName = "Mario";
    std::string error;
    ASSERT_TRUE(shell::EnsureSessionTable(Glob().dataFolder, &error)) << error;
    ASSERT_TRUE(shell::GEGUSE(true));
    Glob().yearFolder = year_.path();
    ASSERT_TRUE(shell::EnsureTable(*data::FindTable("LOCK"), year_.path(), &error)) << error;
    db::DbServer t;
    ASSERT_TRUE(t.OpenIn(year_.path(), "lock"));
    ASSERT_TRUE(t.Append());
    ASSERT_TRUE(t.FieldPut("OPERATORE", std::string("Mario")));
    ASSERT_TRUE(t.Commit());
  }
  uint32_t LockNotes() {
    db::DbServer t;
    EXPECT_TRUE(t.OpenIn(year_.path(), "lock", true, true));
    return t.CountLive();
  }
  testing_support::TempDir year_;
};

TEST_F(ShutdownTest, ReleasesWhatThisRunHeld) {
  ASSERT_TRUE(shell::TOTLO("3"));
  ASSERT_TRUE(shell::TOTLO("2"));  // nested: the whole hold goes
  for (const char* name : {"fattura.pdf", "FE.XML", "invio.xml", "note.txt", "kvx.jdz"}) {
    ASSERT_TRUE(testing_support::WriteFileBytes(program_.file(name), "x"));
  }
  std::filesystem::create_directories(program_.path() + "sub.pdf");

  shell::ShutdownSteps(false);
  EXPECT_EQ(shell::TotloValue(), "");
  EXPECT_FALSE(shell::TotloHeldHere());
  EXPECT_FALSE(shell::SessionRegistered());
  EXPECT_EQ(LockNotes(), 0u);
  EXPECT_NE(EventsLog().find("Mario - Uscita dal programma"), std::string::npos);
  for (const char* gone : {"fattura.pdf", "FE.XML", "invio.xml"}) {
    EXPECT_FALSE(std::filesystem::exists(program_.file(gone))) << gone;
  }
  for (const char* kept : {"note.txt", "kvx.jdz", "sub.pdf"}) {
    EXPECT_TRUE(std::filesystem::exists(program_.file(kept))) << kept;
  }
  EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(ShutdownTest, AnotherHoldersFlagStaysAndALostSessionIsNotTouched) {
  ASSERT_TRUE(ini::IniFile(Glob().SharedIni()).WriteString("Srv", "TotLo", "3Mario"));  // another run of Mario
  Glob().networkName = "pc2";
  ASSERT_TRUE(shell::GEGUSE(true));
  Glob().networkName = "pc1";
  shell::ShutdownSteps(true);
  EXPECT_EQ(shell::TotloValue(), "3Mario");
  EXPECT_TRUE(shell::SessionRegistered());  // the lost-session path removes no row
  EXPECT_EQ(shell::Sessions(Glob().dataFolder).size(), 2u);
  EXPECT_NE(EventsLog().find("sessione chiusa da un altro PC"), std::string::npos);
  EXPECT_TRUE(sink_.Entries().empty());
}

}  // namespace shutdown_test
