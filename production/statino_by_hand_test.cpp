// A work sheet opened on a real data folder and left to the keyboard: the
// hook of a hand-driven run under a display (the job order's work-sheet list
// opens the window in the program). Skipped unless ZUBO_WORKSHEET_DATA names
// the data folder; ZUBO_WORKSHEET_YEAR (four digits), ZUBO_WORKSHEET_JOB (the
// job order's number) and ZUBO_WORKSHEET_NUMBER (empty: a new sheet) choose
// the sheet. It ends when the window is closed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QPointer>
#include <cstdlib>
#include <string>

#include "base/gestglobini.h"
#include "base/globals.h"
#include "data/table_folders.h"
#include "platform/gui/qt_message_sink.h"
#include "production/statino.h"

namespace production {
namespace {

std::string Env(const char* name, const char* otherwise = "") {
  const char* v = std::getenv(name);
  return v != nullptr ? v : otherwise;
}

TEST(StatinoByHand, AWorkSheetOpensOnTheDataFolderGiven) {
  const std::string data = Env("ZUBO_WORKSHEET_DATA");
  if (data.empty()) GTEST_SKIP() << "ZUBO_WORKSHEET_DATA not set: nothing to drive by hand";
  shell::GlobalsGuard guard;
  const std::string year = Env("ZUBO_WORKSHEET_YEAR", "2026");
  shell::Glob().dataFolder = data;
  shell::Glob().programFolder = Env("ZUBO_WORKSHEET_PROGRAM", data.c_str());
  shell::Glob().workingYear = year;
  shell::Glob().yearFolder = data + year + "/";
  shell::Glob().operatorName = "Io";
  ASSERT_TRUE(shell::GESTGLOBINI(true));
  data::SetTableFolders({data, shell::Glob().programFolder, shell::Glob().yearFolder});
  gui::QtMessageSink boxes;
  rt::ScopedMessageSink sinkGuard(boxes);
  QPointer<STATINO> w = new STATINO(Env("ZUBO_WORKSHEET_JOB", "26         1"), Env("ZUBO_WORKSHEET_NUMBER"));
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->show();
  EXPECT_TRUE(QTest::qWaitFor([&w] { return w.isNull() || !w->isVisible(); }, 30 * 60 * 1000));
  data::SetTableFolders({});
}

}  // namespace
}  // namespace production
