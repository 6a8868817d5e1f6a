/*
 * Drives the dialog through its boxes and IMPORTA without showing it, with file choices queued in
 * a recording sink and messages read back from it. One pass covers the source switch, a cancelled
 * choice, a damaged file and a file of counts.
 */
#include "online/importwux.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <vector>

#include "base/globals.h"
#include "data/data_test_support.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"

namespace online {
namespace {

using Event = rt::RecordingSink::Event;

TEST(Importwux, ChoosesTheSourceAndReportsTheOutcome) {
  shell::GlobalsGuard guard;
  testing_support::TempDir dir;
  shell::Glob().settings.expDat = dir.path();
  rt::RecordingSink sink;
  rt::ScopedMessageSink sinkGuard(sink);
  // No year folder here: the site list reports its missing table at once.
  data::testsupport::VirtualClock clock;
  data::ScopedRetryClock clockGuard(clock);

  IMPORWUX dialog;
  EXPECT_EQ(dialog.windowTitle(), "Importazione Dati");
  EXPECT_EQ(dialog.CBIMPO()->currentText(), "Documenti WUX");
  EXPECT_TRUE(dialog.CCBDEST()->isEnabled());
  dialog.CBIMPO()->setCurrentText("Scambio dati WUX");
  EXPECT_FALSE(dialog.CCBDEST()->isEnabled());
  dialog.CBIMPO()->setCurrentText("Documenti WUX");
  EXPECT_TRUE(dialog.CCBDEST()->isEnabled());

  sink.Clear();
  // An empty choice stands for the clerk cancelling: no message is returned and none is shown.
  sink.ChooseNext(std::nullopt);
  EXPECT_EQ(dialog.IMPORTA(), "");
  EXPECT_TRUE(sink.Texts(Event::Information).empty());

  const std::string file = dir.file("wuxxALTRA.txt");
  // Unlike the counts file further down, this one has no closing 999 line.
  testing_support::WriteFileBytes(file, "000;WUX-ZUBO-1\r\n100;M;ALTRA;;\r\nM00;114\r\n");
  sink.ChooseNext(file);
  const std::string message = dialog.IMPORTA();
  EXPECT_TRUE(message.starts_with("File errato o corrotto")) << message;
  ASSERT_EQ(sink.Entries().size(), 3u);  // two file choices, one outcome
  EXPECT_EQ(sink.Entries()[2].title, "Scambio dati KVX");
  EXPECT_TRUE(dialog.findChild<QPushButton*>("IMPORTA")->isEnabled());

  // A file of counts reports and then opens the inventory check over the
  // dialog's owner; other files never do.
  QWidget owner;
  std::vector<QWidget*> opened;
  SetInventoryCheckOpener([&](QWidget* w) { opened.push_back(w); });
  IMPORWUX over(&owner);
  const std::string counts = dir.file("wuxxCONTE.txt");
  testing_support::WriteFileBytes(counts, "000;WUX-ZUBO-1\r\n100;G;ALTRA;;\r\n999;WUX-ZUBO-1.\r\n");
  // The damaged file is read again with the opener installed, to show that reporting alone does
  // not call it.
  sink.ChooseNext(file);
  over.IMPORTA();
  EXPECT_TRUE(opened.empty());
  sink.ChooseNext(counts);
  EXPECT_EQ(over.IMPORTA(), "Importazione dati conclusa correttamente.");
  EXPECT_EQ(opened, std::vector<QWidget*>{&owner});
  // The opener outlives the test and holds a reference to the local `opened`, so it is taken out
  // before that vector goes.
  SetInventoryCheckOpener(nullptr);
}

}  // namespace
}  // namespace online
