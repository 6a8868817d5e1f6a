// zubo+: wiring only. The shell owns the start-up, the main window and the end.
#include <QApplication>
#include <string>
#include <vector>

#include "app/wiring/program_wiring.h"
#include "platform/gui/qt_message_sink.h"
#include "platform/rt/messages.h"
#include "shell/window/program.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("zubo+");
  static gui::QtMessageSink messages;
  rt::SetMessageSink(&messages);
  // The subsystems built so far provide their start-up steps, hooks and commands.
  wiring::InstallSubsystems();
  const std::vector<std::string> args(argv + 1, argv + argc);
  return shell::RunProgram(app, args);
}
