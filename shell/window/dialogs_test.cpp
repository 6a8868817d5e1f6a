/*
 * Drives the year choice and backup dialogs by clicks and keys, and runs the table work behind a
 * newly made year, all over a temporary data folder. The fixture gives that folder the years 2022
 * and 2023 and points both the shell's globals and the data layer's table folders at it. Results
 * are read back from the widgets, the globals, the files on disk and the sink that records message
 * boxes. Tests that install year hooks clear them before they end, since the teardown does not.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "base/folders.h"
#include "base/globals.h"
#include "base/totlo.h"
#include "data/creamydb.h"
#include "data/data_test_support.h"
#include "data/progwin.h"
#include "data/table_folders.h"
#include "data/updatedb.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"
#include "shell/dirscan.h"
#include "shell/startup.h"
#include "shell/window/sback_dialog.h"
#include "shell/window/selanno_dialog.h"
#include "shell/window/table_services.h"

namespace data {
namespace dialogs_test {

namespace fs = std::filesystem;
using rt::RecordingSink;
using testing_support::TempDir;

class DialogsTest : public ::testing::Test {
 protected:
  // The order matters: the year folders must exist before they are scanned into yearList, and the
  // third table folder must be that of workingYear, here 2023.
  void SetUp() override {
    fs::create_directories(root_.file("prog"));
    shell::Globals& g = shell::Glob();
    g.programFolder = root_.file("prog/");
    g.dataFolder = root_.path();
    g.operatorName = "mario";
    shell::ResetTotloState();
    for (const char* y : {"2022", "2023"}) shell::MakeYearFolder(root_.path(), y);
    g.yearList = shell::ScanYearFolders(root_.path());
    g.workingYear = "2023";
    SetTableFolders({root_.path(), root_.file("prog/"), root_.file("2023/")});
  }
  // Runs before the members are destroyed, so the data layer stops pointing at root_ while that
  // folder still exists.
  void TearDown() override {
    SetTableFolders({});
    shell::ResetTotloState();
  }

  // Members are destroyed in reverse order: each guard goes before the clock or sink it refers to,
  // and root_ goes last.
  TempDir root_;
  shell::GlobalsGuard globals_;
  testsupport::VirtualClock clock_;
  ScopedRetryClock clockGuard_{clock_};
  RecordingSink sink_{RecordingSink::Unscripted::UseDefault};
  rt::ScopedMessageSink sinkGuard_{sink_};
};

TEST_F(DialogsTest, SelannoSwitchesToTheChosenYear) {
  int captions = 0;
  YearHooks hooks;
  hooks.setCaption = [&captions] { ++captions; };
  SelannoDialog dialog(hooks, false, 2023);
  EXPECT_EQ(dialog.windowTitle(), "Anno di esercizio 2023");
  ASSERT_EQ(dialog.Years()->count(), 2);
  EXPECT_EQ(dialog.Years()->currentText(), "2023");
  // The dialog's last argument is the year that may be made. 2023 already has its folder, so there
  // is nothing to make; with 2024, in a later test, the button is on.
  EXPECT_FALSE(dialog.NewYear()->isEnabled());
  EXPECT_TRUE(dialog.Abandon()->isEnabled());
  dialog.show();
  dialog.Years()->setCurrentIndex(dialog.Years()->findText("2022"));
  QTest::mouseClick(dialog.Confirm(), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(shell::Glob().workingYear, "2022");
  // Counts from the dialog's construction on, so the caption is set once in all, and not also on
  // opening.
  EXPECT_EQ(captions, 1);
}

TEST_F(DialogsTest, SelannoAtStartUpWaitsForAYear) {
  // No 2021 folder exists, so the list has no entry to preselect and its index stays at -1.
  shell::Glob().workingYear = "2021";
  SelannoDialog dialog({}, true, 2023);
  dialog.show();
  EXPECT_EQ(dialog.Years()->currentIndex(), -1);
  EXPECT_FALSE(dialog.Abandon()->isEnabled());
  EXPECT_EQ(dialog.MessageLine()->text(),
            "ATTENZIONE, non esistono gli archivi dell' anno corrente, selezionarne un altro.");
  QTest::mouseClick(dialog.Confirm(), Qt::LeftButton);
  EXPECT_TRUE(dialog.isVisible()) << "no year chosen: the dialog stays";
  dialog.Years()->setCurrentIndex(0);
  QTest::mouseClick(dialog.Confirm(), Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(shell::Glob().workingYear, "2022");
  EXPECT_TRUE(dialog.StartGoesOn());
}

// The year to make was made by another workstation after the dialog
// opened: "Conferma" tells so and the dialog stays open, its list showing
// the year and "Crea nuovo anno" off.
TEST_F(DialogsTest, SelannoRefusesAYearMadeElsewhereAndListsIt) {
  YearHooks hooks;
  int made = 0;
  // The comma expression counts the call, then returns true. Both hooks share one counter, so a
  // final 0 proves that neither ran.
  hooks.makeYear = [&made](const std::string&) { return ++made, true; };
  hooks.fillFromPrevious = [&made](const std::string&, const std::function<void(const std::string&)>&) {
    ++made;
    return true;
  };
  SelannoDialog dialog(hooks, false, 2024);
  dialog.show();
  ASSERT_TRUE(dialog.NewYear()->isEnabled());
  // Must come after the dialog is built: with 2024 already on disk, "Crea nuovo anno" would be off
  // from the start and the race could not be played.
  ASSERT_EQ(shell::MakeYearFolder(root_.path(), "2024"), shell::YearFolderResult::Created);
  // An empty string means success. The tables make 2024 a complete year, as another workstation
  // would leave it.
  ASSERT_EQ(CREAMYDB(root_.file("2024/"), {}, true, {}), "");
  dialog.NewYear()->setFocus();
  QTest::keyClick(dialog.NewYear(), Qt::Key_Space);
  ASSERT_TRUE(dialog.NewYear()->isChecked());
  QTest::mouseClick(dialog.Confirm(), Qt::LeftButton);
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Error),
            std::vector<std::string>{"L'anno 2024 è già stato creato da un'altra postazione: selezionarlo "
                                     "dall'elenco."});
  EXPECT_EQ(made, 0);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.Years()->count(), 3);
  EXPECT_NE(dialog.Years()->findText("2024"), -1);
  EXPECT_FALSE(dialog.NewYear()->isEnabled());
  EXPECT_FALSE(dialog.NewYear()->isChecked());
  EXPECT_EQ(shell::Glob().workingYear, "2023");
}

// Esc and closing the window are the dialog's Abbandona: from the menu
// nothing changes; at start-up (Abbandona disabled) they end the start
// instead of leaving the user in a window that cannot be left.
TEST_F(DialogsTest, SelannoEscOrCloseAbandons) {
  struct Case {
    bool startUp;
    bool escape;  // else the window is closed (Alt+F4)
  };
  for (const Case c : {Case{false, true}, Case{false, false}, Case{true, true}, Case{true, false}}) {
    SCOPED_TRACE(std::string(c.startUp ? "start-up" : "menu") + (c.escape ? " Esc" : " close"));
    shell::Glob().workingYear = c.startUp ? "2021" : "2023";
    SelannoDialog dialog({}, c.startUp, 2023);
    dialog.show();
    // A different year is selected before leaving, so a dialog that applied its selection on Esc
    // or close would change workingYear and fail below.
    dialog.Years()->setCurrentIndex(dialog.Years()->findText("2022"));
    if (c.escape) {
      QTest::keyClick(&dialog, Qt::Key_Escape);
    } else {
      EXPECT_TRUE(dialog.close());
    }
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(shell::Glob().workingYear, c.startUp ? "2021" : "2023") << "nothing chosen";
    EXPECT_EQ(dialog.StartGoesOn(), !c.startUp);
  }
}

TEST_F(DialogsTest, SbackRefusesAMissingFolderAndCopiesToAGoodOne) {
  // Gives the backup real files to copy; the last check looks for one of them.
  ASSERT_EQ(CREAMYDB(root_.file("2023/"), {}, true, {}), "");
  TempDir usb;  // outside the data folder
  SbackDialog dialog;
  dialog.show();
  EXPECT_FALSE(dialog.Disc()->isEnabled());
  EXPECT_FALSE(dialog.findChild<QPushButton*>("AIUTO")->isEnabled());  // no help page
  QTest::mouseClick(dialog.Confirm(), Qt::LeftButton);  // no folder typed
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Error).back(),
            "Il campo \"Cartella di destinazione\" non può essere vuoto !");
  QTest::keyClicks(dialog.Target(), QString::fromStdString(root_.file("missing")));
  QTest::mouseClick(dialog.Confirm(), Qt::LeftButton);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.MessageLine()->text(), "Non è possibile effettuare il salvataggio nel disco selezionato !");
  // This folder exists, so it gets past the missing folder check and is refused only for lying
  // inside the data folder.
  dialog.Target()->setText(QString::fromStdString(root_.file("2023")));
  QTest::mouseClick(dialog.Confirm(), Qt::LeftButton);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.MessageLine()->text(), "Non è possibile effettuare il salvataggio nella cartella dei dati !");
  dialog.Target()->setText(QString::fromStdString(usb.path()));
  QTest::mouseClick(dialog.Confirm(), Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  // The copy keeps the year's subfolder under the target.
  EXPECT_TRUE(fs::exists(usb.file("2023/npro.tdz")));
}

TEST_F(DialogsTest, AYearMadeByTheShellGetsItsTables) {
  InstallTableServices();
  // False does not mean failure here: the year is made and becomes the working one, as the checks
  // below show.
  EXPECT_FALSE(shell::DIRSCAN(std::string("2024")));
  shell::SetYearUpgrade({});
  shell::SetYearChooser({});
  shell::ClearRegisteredSteps();
  EXPECT_EQ(shell::Glob().workingYear, "2024");
  EXPECT_TRUE(fs::exists(root_.file("2024/movidoc.cdx")));
  EXPECT_TRUE(fs::exists(root_.file("oper.cdx")));
  EXPECT_EQ(shell::TotloValue(), "");
}

// Records the progress windows shown, with their captions and messages,
// while it lives.
class ShownProgress : public QObject {
 public:
  ShownProgress() { qApp->installEventFilter(this); }
  ~ShownProgress() override { qApp->removeEventFilter(this); }
  // Installed on the application, it sees events of windows the test holds no pointer to.
  // Returning false lets each event go on to its widget.
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w != nullptr && w->objectName() == "PROGWIN" && w->isWindow()) {
      if (event->type() == QEvent::Show) ++shown;
      if (event->type() == QEvent::WindowTitleChange) captions.insert(w->windowTitle().toStdString());
    }
    return false;
  }
  int shown = 0;
  // A set merges repeated captions, so it tells which work was shown; `shown` tells how many times
  // a window appeared.
  std::set<std::string> captions;
};

// In the program the index rebuild and the upgrade of a year made by the
// shell show the progress dialog, which is gone when the work is over.
TEST_F(DialogsTest, TheRebuildAndTheUpgradeShowTheProgressDialog) {
  InstallTableServices();
  ShownProgress seen;
  EXPECT_FALSE(shell::DIRSCAN(std::string("2024")));
  shell::SetYearUpgrade({});
  shell::SetYearChooser({});
  shell::ClearRegisteredSteps();
  SetProgressPresenter({});
  // A lower bound, because the rebuild may show more than one window.
  EXPECT_GE(seen.shown, 2) << "upgrade and rebuild";
  EXPECT_TRUE(seen.captions.contains("Aggiornamento archivi " + root_.file("2024/")));
  EXPECT_TRUE(seen.captions.contains("Ricostruzione indice " + root_.file("2024/") + "movidoc"));
  // A hidden window may still exist; only a visible one counts as left behind.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    EXPECT_FALSE(w->objectName() == "PROGWIN" && w->isVisible()) << "a progress window left behind";
  }
  // Without the program's presenter (tests, batch runs) nothing is shown.
  const int before = seen.shown;
  // Sets the upgrade directly instead of through InstallTableServices, which would bring the
  // presenter back.
  shell::SetYearUpgrade([] { UPDATEDB(2); });
  // A year not made before, so that there is real work to do. The index file checked below proves
  // it ran; otherwise an unchanged count would prove nothing.
  EXPECT_FALSE(shell::DIRSCAN(std::string("2025")));
  shell::SetYearUpgrade({});
  EXPECT_TRUE(std::filesystem::exists(root_.file("2025/movidoc.cdx")));
  EXPECT_EQ(seen.shown, before);
}

}  // namespace dialogs_test
}  // namespace data
