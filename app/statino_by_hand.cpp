// statino_by_hand: a work sheet opened on a real data folder and left to the
// keyboard, for trying the work-sheet window by hand under a display (in the
// program the job order's work-sheet list opens it). Not a test: it runs
// until the window is closed.
//
//   ZUBO_WORKSHEET_DATA=/path/to/data/ build/bin/statino_by_hand
//
// ZUBO_WORKSHEET_DATA names the data folder (with its trailing "/");
// ZUBO_WORKSHEET_YEAR (four digits, default 2026), ZUBO_WORKSHEET_JOB (the
// job order's number) and ZUBO_WORKSHEET_NUMBER (empty: a new sheet) choose
// the sheet; ZUBO_WORKSHEET_PROGRAM the program folder (default: the data
// folder).
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/gestglobini.h"
#include "base/globals.h"
#include "data/table_folders.h"
#include "platform/gui/qt_message_sink.h"
#include "production/statino.h"

namespace {

std::string Env(const char* name, const char* otherwise = "") {
  const char* v = std::getenv(name);
  return v != nullptr ? v : otherwise;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string data = Env("ZUBO_WORKSHEET_DATA");
  if (data.empty()) {
    std::fputs("statino_by_hand: set ZUBO_WORKSHEET_DATA to the data folder (see the head of app/statino_by_hand.cpp)\n",
               stderr);
    return 2;
  }
  QApplication app(argc, argv);
  const std::string year = Env("ZUBO_WORKSHEET_YEAR", "2026");
  shell::Glob().dataFolder = data;
  shell::Glob().programFolder = Env("ZUBO_WORKSHEET_PROGRAM", data.c_str());
  shell::Glob().workingYear = year;
  shell::Glob().yearFolder = data + year + "/";
  shell::Glob().operatorName = "Io";
  if (!shell::GESTGLOBINI(true)) {
    std::fputs("statino_by_hand: the settings of the data folder could not be read\n", stderr);
    return 1;
  }
  data::SetTableFolders({data, shell::Glob().programFolder, shell::Glob().yearFolder});
  gui::QtMessageSink boxes;
  rt::ScopedMessageSink sinkGuard(boxes);
  auto* w = new production::STATINO(Env("ZUBO_WORKSHEET_JOB", "26         1"), Env("ZUBO_WORKSHEET_NUMBER"));
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->show();
  const int code = app.exec();
  data::SetTableFolders({});
  return code;
}
