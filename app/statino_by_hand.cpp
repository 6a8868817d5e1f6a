// statino_by_hand: a work sheet opened on a real data folder and left to the
// keyboard, for trying the work-sheet window by hand under a display (in the
// program the job order's work-sheet list opens it). Not a test: it runs
// until the window is closed.
//
//   ZUBO_WORKSHEET_DATA=/path/to/data/ build/bin/statino_by_hand
//
// ZUBO_WORKSHEET_DATA names the data folder (a folder `./dev run` made is
// ./var/data/); ZUBO_WORKSHEET_YEAR (four digits, default 2026), ZUBO_WORKSHEET_JOB
// (the job order's number) and ZUBO_WORKSHEET_NUMBER (empty: a new sheet)
// choose the sheet; ZUBO_WORKSHEET_PROGRAM the workstation's program folder
// (default: a temporary one, removed at the end).
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/globals.h"
#include "data/table_folders.h"
#include "platform/gui/qt_message_sink.h"
#include "production/sheet_by_hand.h"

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
  QTemporaryDir temporary;
  std::string program = Env("ZUBO_WORKSHEET_PROGRAM");
  if (program.empty()) {
    if (!temporary.isValid()) {
      std::fputs("statino_by_hand: no temporary program folder could be made\n", stderr);
      return 1;
    }
    program = temporary.path().toStdString();
  }
  shell::Glob().operatorName = "Io";
  gui::QtMessageSink boxes;
  rt::ScopedMessageSink sinkGuard(boxes);
  std::string error;
  auto window = production::OpenSheetByHand(
      {data, Env("ZUBO_WORKSHEET_YEAR", "2026"), program, Env("ZUBO_WORKSHEET_JOB", "26         1"),
       Env("ZUBO_WORKSHEET_NUMBER")},
      &error);
  if (!window) {
    std::fprintf(stderr, "statino_by_hand: %s\n", error.c_str());
    return 1;
  }
  window->setAttribute(Qt::WA_DeleteOnClose);
  window.release()->show();
  const int code = app.exec();
  data::SetTableFolders({});
  return code;
}
