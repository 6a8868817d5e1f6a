#include "data/stale_index.h"

#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/globals.h"
#include "base/totlo.h"
#include "data/creaindici.h"
#include "data/creamydb.h"
#include "data/data_test_support.h"
#include "data/datatable.h"
#include "data/table_folders.h"
#include "platform/db/cdx_file.h"
#include "platform/db/cdx_journal.h"
#include "platform/ini/ini_file.h"
#include "platform/rt/messages.h"
#include "platform/testing/processes.h"
#include "platform/testing/tempdir.h"

namespace data {
namespace stale_index_test {

using rt::RecordingSink;

// A year folder with its indexes built, and MOVIDOC's index left marked by
// a writer that died while it held its changes in memory.
class StaleIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(root_.file("2024"));
    ASSERT_EQ(CREAMYDB(Year(), {}, true, {}), "");
    shell::Glob().dataFolder = root_.path();
    shell::Glob().workingYear = "2024";
    shell::Glob().operatorName = "mario";
    shell::ResetTotloState();
    SetTableFolders({root_.path(), root_.path(), Year()});
    ASSERT_TRUE(CREAINDICI().flagTaken);
    LeaveStale();
  }
  // A writer dies while it holds its index changes in memory.
  void LeaveStale() {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Left on the heap: nothing is written on the way out.
      DataTable& m = *new DataTable(*FindTable("MOVIDOC"), Year());
      const bool ok = m.FLock() && m.Append() && m.FieldPut("CAUSALE", std::string("FV")) &&
                      m.FieldPut("NUMDOC", std::string("77")) && m.Commit();
      ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    db::DbServer raw;
    ASSERT_TRUE(raw.Open(Year() + "movidoc.tdz"));
    ASSERT_TRUE(raw.Status().IsStaleIndex()) << raw.Status().ToString();
  }
  void TearDown() override {
    shell::SetTotloHolderCheck({}, {});
    SetTableFolders({});
    shell::ResetTotloState();
    SetProgressPresenter(nullptr);
  }
  std::string Year() const { return root_.file("2024/"); }
  // As in a copy of the table's files: the dead writer's journal left behind.
  void DropJournal() { std::filesystem::remove(Year() + "movidoc.cdx.undo"); }

  testing_support::TempDir root_;
  shell::GlobalsGuard globals_;
  testsupport::VirtualClock clock_;
  ScopedRetryClock clockGuard_{clock_};
  RecordingSink sink_;
  rt::ScopedMessageSink sinkGuard_{sink_};
};

TEST_F(StaleIndexTest, TheTableServicesRebuildItAtOpenUnderTheFlagWithProgress) {
  DropJournal();
  int shown = 0;
  int lastPosition = -1;
  std::string caption;
  SetProgressPresenter([&](PROGWIN& progress) {
    ++shown;
    progress.SetView([&](const PROGWIN& p) {
      caption = p.Caption();
      lastPosition = p.Position();
      EXPECT_TRUE(shell::TotloHeldHere());
    });
    return std::shared_ptr<void>();
  });
  DataTable m(*FindTable("MOVIDOC"), Year());
  EXPECT_TRUE(m.OpenCheckPassed());
  EXPECT_FALSE(m.IndexStale());
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(caption, "Ricostruzione indice MOVIDOC");
  EXPECT_GE(lastPosition, 1);
  EXPECT_EQ(shell::TotloValue(), "") << "the flag is given back";
  EXPECT_TRUE(m.CheckIndexes().ok()) << m.CheckIndexes().ToString();
  EXPECT_TRUE(sink_.Texts(RecordingSink::Event::Error).empty());
}

TEST_F(StaleIndexTest, AFlagHeldElsewhereLeavesItStaleAndSaysSo) {
  DropJournal();
  ASSERT_TRUE(ini::IniFile(root_.file("zubo.ini")).WriteString("Srv", "TotLo", "4luigi"));
  DataTable m(*FindTable("MOVIDOC"), Year());
  EXPECT_TRUE(m.IndexStale());
  EXPECT_FALSE(m.OpenCheckPassed());
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Warning).size(), 1u);  // who holds the flag
  ASSERT_EQ(sink_.Texts(RecordingSink::Event::Error).size(), 1u);
  EXPECT_NE(sink_.Texts(RecordingSink::Event::Error)[0].find("Il file indice MOVIDOC"), std::string::npos);
}

// A repair killed while it rebuilt the index leaves its flag, with its
// holder's session noted beside it: the next opening finds that session
// gone, clears the flag and repairs. A flag whose holder is at work is never
// taken over: that opening is refused and the holder keeps it.
TEST_F(StaleIndexTest, AFlagLeftByAKilledRepairIsClearedAndOneHeldAtWorkIsNot) {
  DropJournal();
  // Sessions named by their process, as the program names them.
  shell::SetTotloHolderCheck([] { return "pc:" + std::to_string(::getpid()); },
                             [](const std::string& who) { return ::kill(std::stoi(who.substr(3)), 0) == 0; });
  const auto repairKilled = [this] {
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Killed at the first step of the rebuild, the flag taken.
      SetProgressPresenter([](PROGWIN& progress) {
        progress.SetView([](const PROGWIN& p) {
          if (p.Position() >= 1) ::kill(::getpid(), SIGKILL);
        });
        return std::shared_ptr<void>();
      });
      DataTable m(*FindTable("MOVIDOC"), Year());
      ::_exit(3);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFSIGNALED(status);
  };
  ASSERT_TRUE(repairKilled());
  ASSERT_EQ(shell::TotloValue(), "2mario");
  {
    DataTable m(*FindTable("MOVIDOC"), Year());
    EXPECT_TRUE(m.OpenCheckPassed());
    EXPECT_FALSE(m.IndexStale());
    EXPECT_TRUE(m.CheckIndexes().ok()) << m.CheckIndexes().ToString();
  }
  EXPECT_EQ(shell::TotloValue(), "");
  EXPECT_TRUE(sink_.Texts(RecordingSink::Event::Warning).empty()) << sink_.Texts(RecordingSink::Event::Warning)[0];
  EXPECT_TRUE(sink_.Texts(RecordingSink::Event::Error).empty());

  // A backup at work in another program of this machine, the index stale
  // again.
  LeaveStale();
  DropJournal();
  testing_support::HoldingProcess backup([]() -> std::shared_ptr<void> {
    shell::ResetTotloState();
    return shell::TOTLO("4") ? std::make_shared<int>(0) : nullptr;
  });
  ASSERT_TRUE(backup.ready());
  {
    DataTable m(*FindTable("MOVIDOC"), Year());
    EXPECT_TRUE(m.IndexStale());
    EXPECT_FALSE(m.OpenCheckPassed());
  }
  EXPECT_EQ(shell::TotloValue(), "4mario");
}

// With the journal the dead writer left, the open repairs the index from it
// at once: no flag, no progress window, the writer's record found.
TEST_F(StaleIndexTest, TheDeadWritersJournalRepairsItAtOnce) {
  ASSERT_TRUE(std::filesystem::exists(Year() + "movidoc.cdx.undo"));
  ASSERT_TRUE(ini::IniFile(root_.file("zubo.ini")).WriteString("Srv", "TotLo", "4luigi"));
  int shown = 0;
  SetProgressPresenter([&](PROGWIN&) {
    ++shown;
    return std::shared_ptr<void>();
  });
  DataTable m(*FindTable("MOVIDOC"), Year());
  EXPECT_TRUE(m.OpenCheckPassed());
  EXPECT_FALSE(m.IndexStale());
  EXPECT_EQ(shown, 0);
  // The journal's run ended with the repair (its side file stays, empty).
  {
    std::unique_ptr<db::CdxFile> index;
    db::CdxFile::State state;
    ASSERT_TRUE(db::CdxFile::Open(Year() + "movidoc.cdx", true, &index).ok() && index->ReadState(&state).ok());
    const int fd = ::open((Year() + "movidoc.cdx").c_str(), O_RDONLY | O_CLOEXEC);
    db::cdx::Journal::Contents contents;
    std::unique_ptr<db::cdx::Journal> journal;
    EXPECT_TRUE(
        db::cdx::Journal::Resume(Year() + "movidoc.cdx", fd, state.commits, &contents, &journal).IsNotFound());
    journal.reset();
    ::close(fd);
  }
  EXPECT_TRUE(m.CheckIndexes().ok()) << m.CheckIndexes().ToString();
  EXPECT_TRUE(sink_.Texts(RecordingSink::Event::Error).empty());
  EXPECT_TRUE(sink_.Texts(RecordingSink::Event::Warning).empty());
}

}  // namespace stale_index_test
}  // namespace data
