/*
 * Checks TOTLO against a real INI file in a temporary folder, looking both at what the calls
 * return and at the text left in the file. The fixture points the globals at that folder, names
 * the operator mario and records messages, so that refusals can be counted and their wording
 * compared. Flags of other holders are planted by writing the INI file directly, which leaves this
 * process's memory of its own takes untouched. The race test forks, because that memory belongs to
 * one process.
 */
#include "base/totlo.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/globals.h"
#include "platform/ini/ini_file.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"

namespace totlo_test {

using shell::Glob;
using shell::TOTLO;
using Event = rt::RecordingSink::Event;

class TotloTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is new for each test but the memory of a take is not, so it is forgotten here and
    // again in TearDown.
    Glob().dataFolder = tmp_.path();
    Glob().operatorName = "mario";
    shell::ResetTotloState();
  }
  void TearDown() override { shell::ResetTotloState(); }

  testing_support::TempDir tmp_;
  shell::GlobalsGuard guard_;
  rt::RecordingSink sink_;
  // Declared after sink_, so it is destroyed first and the sink outlives its installation.
  rt::ScopedMessageSink scoped_{sink_};
};

TEST_F(TotloTest, TakeTestRelease) {
  EXPECT_TRUE(TOTLO("1"));
  EXPECT_EQ(shell::TotloValue(), "");
  EXPECT_TRUE(TOTLO("2"));
  EXPECT_EQ(shell::TotloValue(), "2mario");
  EXPECT_FALSE(TOTLO("1"));  // only an own "3" lets commands through
  EXPECT_FALSE(TOTLO("2"));  // an own "2" does not nest
  EXPECT_TRUE(TOTLO("0"));
  EXPECT_EQ(shell::TotloValue(), "");
  EXPECT_TRUE(TOTLO("0"));  // already free
  // One for the refused "1" and one for the second "2"; releasing a flag that is already free
  // warns of nothing.
  EXPECT_EQ(sink_.Texts(Event::Warning).size(), 2u);
}

TEST_F(TotloTest, NestedTakeKeepsTheOuterFlag) {
  ASSERT_TRUE(TOTLO("3"));       // new-year creation
  EXPECT_TRUE(TOTLO("1"));
  ASSERT_TRUE(TOTLO("2"));       // the index rebuild inside it
  EXPECT_EQ(shell::TotloValue(), "3mario");
  EXPECT_TRUE(TOTLO("0"));       // the rebuild's release
  EXPECT_EQ(shell::TotloValue(), "3mario");
  EXPECT_TRUE(TOTLO("0"));       // the creation's release
  EXPECT_EQ(shell::TotloValue(), "");
  EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(TotloTest, AnotherHolderIsRefusedWithItsActivity) {
  struct Case {
    const char* flag;
    const char* activity;
  };
  const Case cases[] = {
      {"2luigi", "L' operatore LUIGI ha avviato la manutenzione."},
      {"3luigi", "L' operatore LUIGI sta generando un nuovo anno di esercizio."},
      {"4luigi", "L' operatore LUIGI sta effettuando la copia di sicurezza dei dati."},
      {"5luigi", "L' operatore LUIGI sta effettuando l'acquisizione dati."},
      {"6luigi", "L' operatore LUIGI sta ricalcolando le ore di presenza."},
      {"9luigi", "L' operatore LUIGI sta eseguendo un'operazione esclusiva."},
      // This operator's name, but not taken by this run (another workstation, a crash).
      {"3mario", "L' operatore MARIO sta generando un nuovo anno di esercizio."},
  };
  for (const Case& c : cases) {
    // Planted without a take, so the process has nothing to release: "0" is refused like the
    // others, even for "3mario".
    ini::IniFile(Glob().SharedIni()).WriteString("Srv", "TotLo", c.flag);
    sink_.Clear();
    EXPECT_FALSE(TOTLO("1")) << c.flag;
    EXPECT_FALSE(TOTLO("3")) << c.flag;
    EXPECT_FALSE(TOTLO("0")) << c.flag;
    EXPECT_EQ(shell::TotloValue(), c.flag);
    const auto warnings = sink_.Texts(Event::Warning);
    // One warning for each of the three refusals. It asserts because the next check reads the
    // first element.
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_EQ(warnings[0], std::string(c.activity) +
                               "\rTale operazione richiede l' utilizzo esclusivo degli archivi.\r"
                               "Riprendere il lavoro più tardi.");
    EXPECT_EQ(sink_.Entries()[0].title, "ATTENZIONE");
  }
  EXPECT_TRUE(shell::ReleaseTotloForced());
  EXPECT_EQ(shell::TotloValue(), "");
}

TEST_F(TotloTest, ForcedReleaseUnderAHoldLeavesNothingStale) {
  ASSERT_TRUE(TOTLO("2"));
  ASSERT_TRUE(shell::ReleaseTotloForced());
  // The file is already empty while the take was never released; "0" must still succeed and leave
  // nothing behind that refuses the "1".
  EXPECT_TRUE(TOTLO("0"));
  EXPECT_TRUE(TOTLO("1"));
}

TEST_F(TotloTest, WriteFailureIsReportedNotTaken) {
  Glob().dataFolder = tmp_.path() + "missing/";
  EXPECT_FALSE(TOTLO("2"));
  EXPECT_EQ(sink_.Texts(Event::Error).size(), 1u);
}

TEST_F(TotloTest, ProcessesRaceAndExactlyOneWins) {
  constexpr int kProcesses = 8;
  for (int round = 0; round < 5; ++round) {
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      // The child leaves through _exit, which skips the destructors that would remove the folder
      // its siblings still use; status 0 reports a successful take.
      if (pid == 0) {
        rt::RecordingSink quiet(rt::RecordingSink::Unscripted::UseDefault);
        rt::SetMessageSink(&quiet);
        Glob().operatorName = "op" + std::to_string(p);
        ::_exit(TOTLO("2") ? 0 : 1);
      }
      children.push_back(pid);
    }
    int winners = 0;
    for (const pid_t pid : children) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      // A child that crashed must fail the test, not pass for a loser of the race.
      ASSERT_TRUE(WIFEXITED(status));
      if (WEXITSTATUS(status) == 0) ++winners;
    }
    EXPECT_EQ(winners, 1);
    const std::string flag = shell::TotloValue();
    EXPECT_EQ(flag.substr(0, 3), "2op");
    // The winner exits without releasing, so its flag would leave the next round with no winner.
    ASSERT_TRUE(shell::ReleaseTotloForced());
  }
}

}  // namespace totlo_test
