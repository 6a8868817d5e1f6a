#include "data/selanno.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "base/folders.h"
#include "base/globals.h"
#include "base/totlo.h"
#include "data/creamydb.h"
#include "data/data_test_support.h"
#include "data/strufilapp.h"
#include "data/table_folders.h"
#include "data/updatedb.h"
#include "data/year_making.h"
#include "platform/ini/ini_file.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"

namespace data {
namespace selanno_test {

namespace fs = std::filesystem;
using rt::RecordingSink;
using testing_support::TempDir;

class SelannoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_.file("prog"));
    shell::Globals& g = shell::Glob();
    g.programFolder = root_.file("prog/");
    g.dataFolder = root_.path();
    g.operatorName = "mario";
    shell::ResetTotloState();
  }
  void TearDown() override {
    shell::SetTotloHolderCheck({}, {});
    SetTableFolders({});
    shell::ResetTotloState();
  }
  // Year folders on disk and the working year.
  void Years(std::initializer_list<const char*> years, const std::string& working) {
    for (const char* y : years) ASSERT_EQ(shell::MakeYearFolder(root_.path(), y), shell::YearFolderResult::Created);
    shell::Glob().yearList = shell::ScanYearFolders(root_.path());
    shell::Glob().workingYear = working;
    SetTableFolders({root_.path(), root_.file("prog/"), shell::YearFolderOf(root_.path(), working)});
  }
  YearHooks Hooks() {
    YearHooks h;
    h.makeYear = [this](const std::string& year) {
      ++made_;
      if (failMake_ || shell::MakeYearFolder(root_.path(), year) == shell::YearFolderResult::Failed) return true;
      shell::Glob().yearList = shell::ScanYearFolders(root_.path());
      shell::Glob().workingYear = year;
      SetTableFolders({root_.path(), root_.file("prog/"), shell::YearFolderOf(root_.path(), year)});
      UPDATEDB(2);
      return false;
    };
    h.releaseLocks = [this](const std::string& folder) { released_.push_back(folder); };
    h.setCaption = [this] { ++captions_; };
    h.closeChildren = [this] { ++closed_; };
    return h;
  }
  std::string LocalAnno() const {
    return ini::IniFile(root_.file("prog/zubo.ini")).GetString("Directories", "Anno");
  }

  TempDir root_;
  shell::GlobalsGuard globals_;
  testsupport::VirtualClock clock_;
  ScopedRetryClock clockGuard_{clock_};
  RecordingSink sink_{RecordingSink::Unscripted::UseDefault};
  rt::ScopedMessageSink sinkGuard_{sink_};
  int made_ = 0, captions_ = 0, closed_ = 0;
  bool failMake_ = false;
  std::vector<std::string> released_;
};

TEST_F(SelannoTest, WhenANewYearIsOffered) {
  const struct {
    std::vector<const char*> folders;  // with the year's tables
    const char* bare;                  // a folder without them, or null
    const char* working;
    bool offered;
  } cases[] = {
      {{"2020"}, nullptr, "2021", true},           // the year before has no folder of its own
      {{"2020"}, nullptr, "2020", false},          // 2020 + 1 is not 2022
      {{"2021"}, nullptr, "2021", false},          // filled from 2021: not offered here
      {{"2020", "2022"}, nullptr, "2021", false},  // the current year exists already
      {{"2020"}, "2022", "2021", true},            // a folder without its tables is no year yet
  };
  for (const auto& c : cases) {
    TempDir root;
    shell::Glob().dataFolder = root.path();
    for (const char* y : c.folders) {
      shell::MakeYearFolder(root.path(), y);
      ASSERT_EQ(CREAMYDB(shell::YearFolderOf(root.path(), y), {}, true, {}), "");
    }
    if (c.bare != nullptr) shell::MakeYearFolder(root.path(), c.bare);
    // The list this run read at its start is stale: the dialog reads the
    // data folder.
    shell::Glob().yearList = {"1999"};
    shell::Glob().workingYear = c.working;
    const SELANNO dialog(Hooks(), false, 2022);
    EXPECT_EQ(dialog.NewYearEnabled(), c.offered) << c.working;
    EXPECT_EQ(dialog.Caption(), std::string("Anno di esercizio ") + c.working);
    EXPECT_EQ(dialog.Selected(), c.working);
    EXPECT_EQ(dialog.Years().size(), c.folders.size() + (c.bare != nullptr ? 1 : 0));
  }
  EXPECT_EQ(closed_, 5);
}

// With a filling installed, the year after a year with a folder is offered,
// made and filled from it while the exclusive flag is still held.
TEST_F(SelannoTest, ANewYearIsFilledFromTheYearBeforeUnderTheFlag) {
  Years({"2023"}, "2023");
  YearHooks hooks = Hooks();
  std::vector<std::string> filled;
  std::string flagDuringFill;
  hooks.fillFromPrevious = [&](const std::string& year, const std::function<void(const std::string&)>& say) {
    filled.push_back(year);
    flagDuringFill = shell::TotloValue();
    say("Copia dati dall'anno precedente.");
    return true;
  };
  std::vector<std::string> shown;
  hooks.showStep = [&](const std::string& line) { shown.push_back(line); };
  SELANNO dialog(hooks, false, 2024);
  ASSERT_TRUE(dialog.NewYearEnabled());
  EXPECT_EQ(dialog.CONFERMA("2023", true), SELANNO::Outcome::kClosed);
  EXPECT_EQ(filled, std::vector<std::string>{"2024"});
  EXPECT_NE(flagDuringFill, "");
  EXPECT_EQ(shown, std::vector<std::string>{"Copia dati dall'anno precedente."});
  EXPECT_EQ(shell::Glob().workingYear, "2024");
  EXPECT_EQ(shell::TotloValue(), "");
  EXPECT_EQ(released_, std::vector<std::string>{root_.file("2024/")}) << "the new year's folder, after the filling";
}

TEST_F(SelannoTest, AtStartUpTheFirstYearIsMadeWithEmptyIndexedTables) {
  Years({"2020"}, "2023");
  SELANNO dialog(Hooks(), true, 2024);
  EXPECT_EQ(dialog.Selected(), "");
  EXPECT_FALSE(dialog.AbandonEnabled());
  EXPECT_EQ(dialog.Message(), "ATTENZIONE, non esistono gli archivi dell' anno corrente, selezionarne un altro.");
  ASSERT_TRUE(dialog.NewYearEnabled());

  EXPECT_EQ(dialog.CONFERMA("", true), SELANNO::Outcome::kClosed);
  EXPECT_FALSE(dialog.LSTOP());
  EXPECT_EQ(made_, 1);
  EXPECT_EQ(shell::Glob().workingYear, "2024");
  EXPECT_EQ(LocalAnno(), "2024");
  EXPECT_EQ(CurrentTableFolders().year, root_.file("2024/"));
  EXPECT_TRUE(fs::exists(root_.file("2024/doc")));
  EXPECT_TRUE(fs::exists(root_.file("2024/movidoc.cdx")));
  EXPECT_TRUE(released_.empty()) << "no year was left";
  EXPECT_EQ(captions_, 1);
  EXPECT_EQ(shell::TotloValue(), "");
}

TEST_F(SelannoTest, AtStartUpNothingChosenKeepsTheDialogOpen) {
  Years({"2020", "2021"}, "2023");
  SELANNO dialog(Hooks(), true, 2024);
  EXPECT_EQ(dialog.CONFERMA("", false), SELANNO::Outcome::kStayOpen);
  EXPECT_EQ(shell::Glob().workingYear, "2023");
  EXPECT_EQ(dialog.CONFERMA(" 2021", false), SELANNO::Outcome::kClosed);
  EXPECT_EQ(shell::Glob().workingYear, "2021");
  EXPECT_TRUE(fs::exists(root_.file("2021/iva.tdz"))) << "the one-pass upgrade ran";
}

// The message says what is on disk: a workstation that never chose a year
// has no current year whose archives could be missing; it is asked for one.
TEST_F(SelannoTest, AtStartUpTheMessageSaysWhatIsMissing) {
  Years({"2020", "2021"}, "");
  SELANNO fresh(Hooks(), true, 2024);
  EXPECT_EQ(fresh.Message(), "Selezionare l'anno di esercizio su cui lavorare.");
  EXPECT_EQ(fresh.CONFERMA("", false), SELANNO::Outcome::kStayOpen);
  EXPECT_EQ(fresh.Message(), "Selezionare l'anno di esercizio su cui lavorare.");
  shell::Glob().workingYear = "2019";
  SELANNO gone(Hooks(), true, 2024);
  EXPECT_EQ(gone.Message(), "ATTENZIONE, non esistono gli archivi dell' anno corrente, selezionarne un altro.");
}

TEST_F(SelannoTest, APlainChoiceReleasesTheLocksOfTheYearLeft) {
  Years({"2021", "2022"}, "2022");
  SELANNO dialog(Hooks(), false, 2022);
  EXPECT_EQ(dialog.CONFERMA("2021", false), SELANNO::Outcome::kClosed);
  EXPECT_EQ(released_, std::vector<std::string>{root_.file("2022/")});
  EXPECT_EQ(shell::Glob().workingYear, "2021");
  EXPECT_EQ(shell::Glob().yearFolder, root_.file("2021/"));
  EXPECT_EQ(LocalAnno(), "2021");
  EXPECT_EQ(captions_, 1);
  EXPECT_EQ(made_, 0);
}

TEST_F(SelannoTest, AFailedCreationStopsTheStart) {
  Years({"2020"}, "2023");
  failMake_ = true;
  SELANNO dialog(Hooks(), true, 2024);
  EXPECT_EQ(dialog.CONFERMA("", true), SELANNO::Outcome::kClosed);
  EXPECT_TRUE(dialog.LSTOP());
  const std::vector<std::string> errors = sink_.Texts(RecordingSink::Event::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Impossibile creare un nuovo anno di esercizio !\rIl programma verrà chiuso.\r\r"
                       "Se il problema si ripete, contattare il servizio di assistenza.");
  EXPECT_EQ(shell::TotloValue(), "");
}

TEST_F(SelannoTest, AFlagHeldElsewhereMakesNoYear) {
  Years({"2020"}, "2023");
  ASSERT_TRUE(ini::IniFile(root_.file("zubo.ini")).WriteString("Srv", "TotLo", "5luigi"));
  SELANNO dialog(Hooks(), true, 2024);
  EXPECT_EQ(dialog.CONFERMA("", true), SELANNO::Outcome::kStayOpen);
  EXPECT_EQ(made_, 0);
  EXPECT_FALSE(fs::exists(root_.file("2024")));
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Warning).size(), 1u);
}

// The year to make stands made by another workstation (its tables there),
// or another workstation holds the year's lock: the creation is refused
// with nothing written, and the dialog stays open on the year list.
TEST_F(SelannoTest, ACreationThatFindsTheYearMadeElsewhereIsRefused) {
  for (const bool madeElsewhere : {true, false}) {
    SCOPED_TRACE(madeElsewhere);
    TempDir root;
    shell::Glob().dataFolder = root.path();
    ASSERT_EQ(shell::MakeYearFolder(root.path(), "2023"), shell::YearFolderResult::Created);
    shell::Glob().yearList = {"2023"};
    shell::Glob().workingYear = "2023";
    YearHooks hooks = Hooks();
    int fills = 0;
    hooks.fillFromPrevious = [&](const std::string&, const std::function<void(const std::string&)>&) {
      ++fills;
      return true;
    };
    made_ = captions_ = 0;
    released_.clear();
    sink_.Clear();
    SELANNO dialog(hooks, false, 2024);
    ASSERT_TRUE(dialog.NewYearEnabled());
    std::optional<YearMakingLock> other;
    if (madeElsewhere) {
      ASSERT_EQ(shell::MakeYearFolder(root.path(), "2024"), shell::YearFolderResult::Created);
      ASSERT_EQ(CREAMYDB(shell::YearFolderOf(root.path(), "2024"), {}, true, {}), "");
    } else {
      other.emplace(root.path());
      ASSERT_TRUE(other->Held());
    }
    EXPECT_EQ(dialog.CONFERMA("2023", true), SELANNO::Outcome::kStayOpen);
    EXPECT_EQ(sink_.Texts(RecordingSink::Event::Error),
              std::vector<std::string>{"L'anno 2024 è già stato creato da un'altra postazione: selezionarlo "
                                       "dall'elenco."});
    EXPECT_EQ(made_, 0);
    EXPECT_EQ(fills, 0);
    EXPECT_EQ(fs::exists(root.file("2024")), madeElsewhere);
    EXPECT_FALSE(dialog.NewYearEnabled());
    EXPECT_FALSE(dialog.LSTOP());
    EXPECT_EQ(shell::TotloValue(), "");
    EXPECT_EQ(shell::Glob().workingYear, "2023");
    EXPECT_EQ(captions_, 0);
    EXPECT_TRUE(released_.empty());
    if (madeElsewhere) {
      EXPECT_EQ(dialog.Years(), (std::vector<std::string>{"2023", "2024"}));
    }
  }
}

// A year whose making stopped before its end is completed once, when it is
// chosen; while another workstation holds the year's lock it is not chosen.
TEST_F(SelannoTest, AMakingCutShortIsCompletedOnceWhenTheYearIsChosen) {
  Years({"2023", "2024"}, "2023");
  const std::string folder = shell::YearFolderOf(root_.path(), "2024");
  ASSERT_TRUE(YearSteps(folder).Begin());
  ASSERT_EQ(CREAMYDB(folder, {}, true, {}), "");
  YearHooks hooks = Hooks();
  std::vector<std::string> filled;
  hooks.fillFromPrevious = [&](const std::string& year, const std::function<void(const std::string&)>&) {
    filled.push_back(year);
    EXPECT_EQ(shell::Glob().workingYear, year);
    EXPECT_NE(shell::TotloValue(), "");
    return true;
  };
  {
    YearMakingLock other(root_.path());
    ASSERT_TRUE(other.Held());
    SELANNO dialog(hooks, false, 2024);
    EXPECT_EQ(dialog.CONFERMA("2024", false), SELANNO::Outcome::kStayOpen);
    EXPECT_EQ(sink_.Texts(RecordingSink::Event::Warning),
              std::vector<std::string>{"L'anno 2024 è in fase di creazione da un'altra postazione: riprovare più "
                                       "tardi."});
    EXPECT_TRUE(filled.empty());
    EXPECT_EQ(shell::Glob().workingYear, "2023");
  }
  for (int round = 0; round < 2; ++round) {
    SELANNO dialog(hooks, false, 2024);
    EXPECT_FALSE(dialog.NewYearEnabled());
    EXPECT_EQ(dialog.CONFERMA("2024", false), SELANNO::Outcome::kClosed);
    EXPECT_EQ(shell::Glob().workingYear, "2024");
    EXPECT_EQ(LocalAnno(), "2024");
  }
  EXPECT_EQ(filled, std::vector<std::string>{"2024"});
  EXPECT_FALSE(YearSteps(folder).Pending());
  EXPECT_EQ(shell::TotloValue(), "");
}

// A year made by an earlier version of the program lacks the tables added
// since, until it is next opened: it is a year in use all the same, never
// offered to be made again, nor filled again over its work.
TEST_F(SelannoTest, AYearLackingATableAddedSinceIsNotMadeAgain) {
  Years({"2023", "2024"}, "2023");
  const std::string folder = shell::YearFolderOf(root_.path(), "2024");
  ASSERT_EQ(CREAMYDB(folder, {}, true, {}), "");
  const TableDef* added = nullptr;
  for (const TableDef& def : STRUFILAPP(2)) {
    if (def.folder == Folder::kYear) added = &def;
  }
  ASSERT_NE(added, nullptr);
  ASSERT_TRUE(fs::remove(shell::InFolder(folder, std::string(added->file) + ".tdz")));
  YearHooks hooks = Hooks();
  int fills = 0;
  hooks.fillFromPrevious = [&fills](const std::string&, const std::function<void(const std::string&)>&) {
    ++fills;
    return true;
  };
  SELANNO dialog(hooks, false, 2024);
  EXPECT_FALSE(dialog.NewYearEnabled());
  dialog.CONFERMA("2023", true);
  EXPECT_EQ(made_, 0);
  EXPECT_EQ(fills, 0);
}

// A program stopped while it made a year leaves the exclusive flag, which
// refuses every command, the year choice that completes the making too: the
// flag of a gone holder is cleared where a making is pending, never a live
// holder's nor one left by other work.
TEST_F(SelannoTest, TheFlagOfAStoppedMakingIsClearedForTheChoiceThatCompletesIt) {
  Years({"2023", "2024"}, "2023");
  shell::SetTotloHolderCheck([] { return std::string("me"); },
                             [](const std::string& owner) { return owner == "alive"; });
  struct Case {
    bool pending;
    const char* owner;
    bool cleared;
  };
  for (const Case& c : {Case{true, "gone", true}, Case{true, "alive", false}, Case{false, "gone", false}}) {
    SCOPED_TRACE(std::string(c.owner) + (c.pending ? " pending" : ""));
    YearSteps steps(shell::YearFolderOf(root_.path(), "2024"));
    ASSERT_TRUE(c.pending ? steps.Begin() : steps.End());
    ini::IniFile shared(root_.file("zubo.ini"));
    ASSERT_TRUE(shared.WriteString("Srv", "TotLo", "3luigi"));
    ASSERT_TRUE(shared.WriteString("Srv", "TotLoOwner", c.owner));
    EXPECT_EQ(ReleaseFlagOfStoppedYearMaking(), c.cleared);
    EXPECT_EQ(shell::TotloValue(), c.cleared ? "" : "3luigi");
  }
  // The dialog stood open while the other program stopped: its "Crea nuovo
  // anno" makes the year.
  ASSERT_TRUE(YearSteps(shell::YearFolderOf(root_.path(), "2024")).Begin());
  ini::IniFile shared(root_.file("zubo.ini"));
  ASSERT_TRUE(shared.WriteString("Srv", "TotLo", "3luigi") && shared.WriteString("Srv", "TotLoOwner", "gone"));
  YearHooks hooks = Hooks();
  hooks.fillFromPrevious = [](const std::string&, const std::function<void(const std::string&)>&) { return true; };
  SELANNO dialog(hooks, false, 2024);
  ASSERT_TRUE(dialog.NewYearEnabled());
  sink_.Clear();
  EXPECT_EQ(dialog.CONFERMA("", true), SELANNO::Outcome::kClosed);
  EXPECT_TRUE(sink_.Entries().empty()) << sink_.Entries().front().text;
  EXPECT_EQ(shell::Glob().workingYear, "2024");
  EXPECT_EQ(shell::TotloValue(), "");
}

}  // namespace selanno_test
}  // namespace data
