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

#include "app/wiring/fresh_data_folder_test_support.h"
#include "app/wiring/program_wiring.h"
#include "base/folders.h"
#include "base/globals.h"
#include "base/setdiz.h"
#include "base/totlo.h"
#include "data/table_folders.h"
#include "documents/form/conversion_note.h"
#include "documents/form/dead_conversion_test_support.h"
#include "platform/db/dbserver.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"
#include "platform/testing/wait_for.h"
#include "shell/dirscan.h"
#include "shell/guses.h"
#include "shell/window/mainwindow.h"
#include "shell/window/selanno_dialog.h"

namespace {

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

class YearChange : public wiring::testsupport::FreshDataFolderTest {};

TEST_F(YearChange, TheWindowsOfTheYearLeftAreClosedFirst) {
  ASSERT_NO_FATAL_FAILURE(LogInWithYears({"2023", "2024"}));  // the later one is the working year
  shell::Globals& g = shell::Glob();

  shell::MAINWINDOW main(false);
  main.UpdateMenu();
  main.show();
  main.Dispatch("_ALIIVA");
  ASSERT_EQ(main.MdiArea()->subWindowList().size(), 1) << "the VAT window of 2024";
  const std::string leftTable = data_.file("2024/iva.tdz");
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
  EXPECT_TRUE(zubo::testwait::WaitFor(
      [&] {
        db::DbServer free;
        const bool opened = free.Open(leftTable, false);
        if (opened) free.Close();
        return opened;
      },
      "the tables of the year left closed"));
  db::DbServer probe;
  EXPECT_TRUE(probe.Open(leftTable, false)) << "a table of the year left is still open";
  probe.Close();

  main.SetLoggedIn(false);
  main.close();
}

// The year chosen is worked on only once the conversions its stopped
// programs left are undone: the books of that year are back as they were
// before the conversion, read from disk, before any window opens on them.
TEST_F(YearChange, TheYearChosenHasTheConversionsOfStoppedProgramsUndone) {
  ASSERT_NO_FATAL_FAILURE(LogInWithYears({"2023", "2024"}));  // the later one is the working year
  shell::Globals& g = shell::Glob();
  const data::TableFolders working = data::CurrentTableFolders();
  data::SetTableFolders({g.dataFolder, g.programFolder, shell::YearFolderOf(g.dataFolder, "2023")});
  std::string before;
  const uint32_t order = documents::form::testsupport::LeaveDeadConversion(&before);
  ASSERT_FALSE(HasFailure());
  data::SetTableFolders(working);

  shell::MAINWINDOW main(false);
  main.UpdateMenu();
  main.show();
  sink_.Clear();
  WhenYearDialog([](data::SelannoDialog* dialog) {
    dialog->Years()->setCurrentIndex(dialog->Years()->findText("2023"));
    QTest::mouseClick(dialog->Confirm(), Qt::LeftButton);
  });
  for (QAction* action : main.ActionsOf("SELANNO")) {
    action->trigger();
    break;
  }
  ASSERT_EQ(g.workingYear, "2023");
  EXPECT_EQ(documents::form::testsupport::ConversionBooks(), before);
  EXPECT_FALSE(documents::form::ConversionNoteOf(order));
  const std::vector<std::string> told = sink_.Texts(rt::RecordingSink::Event::Information);
  ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
  EXPECT_NE(told[0].find("Conversione interrotta"), std::string::npos) << told[0];
  EXPECT_TRUE(sink_.Texts(rt::RecordingSink::Event::Warning).empty());

  main.SetLoggedIn(false);
  main.close();
}

}  // namespace
