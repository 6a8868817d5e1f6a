// A change of the working year from the menu over the real main window:
// the windows of the year left are closed first, so that none of them
// keeps reading or writing that year's tables.
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/wiring/program_wiring.h"
#include "base/folders.h"
#include "base/globals.h"
#include "base/setdiz.h"
#include "base/totlo.h"
#include "data/table_folders.h"
#include "platform/db/dbserver.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"
#include "shell/dirscan.h"
#include "shell/guses.h"
#include "shell/window/mainwindow.h"
#include "shell/window/selanno_dialog.h"

namespace {

using testing_support::TempDir;

// Runs `act` on the year dialog once it is the modal window.
void WhenYearDialog(std::function<void(data::SelannoDialog*)> act) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [act, poll] {
    auto* dialog = qobject_cast<data::SelannoDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      QTimer::singleShot(10, *poll);
      return;
    }
    act(dialog);
  };
  QTimer::singleShot(0, *poll);
}

TEST(YearChange, TheWindowsOfTheYearLeftAreClosedFirst) {
  TempDir program, data;
  shell::GlobalsGuard globals;
  rt::RecordingSink sink(rt::RecordingSink::Unscripted::UseDefault);
  rt::ScopedMessageSink scoped(sink);
  shell::Globals& g = shell::Glob();
  g.programFolder = program.path();
  g.dataFolder = data.path();
  g.networkName = "pc1";
  g.operatorName = "sovrintendente";
  g.rightsLetter = "Z";
  shell::SETDIZ();
  shell::ResetTotloState();
  data::SetTableFolders({g.dataFolder, g.programFolder, ""});
  wiring::InstallSubsystems();
  // Two years with their tables; the later one is the working year.
  ASSERT_FALSE(shell::DIRSCAN(std::string("2023")));
  ASSERT_FALSE(shell::DIRSCAN(std::string("2024")));
  std::string error;
  ASSERT_TRUE(shell::EnsureSessionTable(g.dataFolder, &error)) << error;
  ASSERT_TRUE(shell::GEGUSE(true));

  shell::MAINWINDOW main(false);
  main.UpdateMenu();
  main.show();
  main.Dispatch("_ALIIVA");
  ASSERT_EQ(main.MdiArea()->subWindowList().size(), 1) << "the VAT window of 2024";
  const std::string leftTable = data.file("2024/iva.tdz");
  {
    db::DbServer probe;
    ASSERT_FALSE(probe.Open(leftTable, false)) << "the open window holds the table";
  }

  bool shown = false;
  WhenYearDialog([&shown](data::SelannoDialog* dialog) {
    shown = true;
    dialog->Years()->setCurrentIndex(dialog->Years()->findText("2023"));
    QTest::mouseClick(dialog->Confirm(), Qt::LeftButton);
  });
  for (QAction* action : main.ActionsOf("SELANNO")) {
    action->trigger();
    break;
  }
  ASSERT_TRUE(shown);
  EXPECT_EQ(g.workingYear, "2023");
  EXPECT_TRUE(main.MdiArea()->subWindowList().isEmpty());
  QApplication::processEvents();
  db::DbServer probe;
  EXPECT_TRUE(probe.Open(leftTable, false)) << "a table of the year left is still open";
  probe.Close();

  shell::GEGUSE(false);
  main.SetLoggedIn(false);
  main.close();
  shell::SetYearUpgrade({});
  shell::SetYearChooser({});
  shell::ClearRegisteredSteps();
  data::SetTableFolders({});
  shell::ResetTotloState();
}

}  // namespace
