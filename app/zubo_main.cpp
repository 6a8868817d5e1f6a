// zubo+: wiring only. The shell owns start-up; this file hands it the process.
#include <QApplication>
#include <QDir>
#include <QMainWindow>

#include "dealer/dlrinfo.h"
#include "platform/gui/qt_message_sink.h"
#include "platform/os/library.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("zubo+");
  static gui::QtMessageSink messages;
  rt::SetMessageSink(&messages);

  // The invoice library ships beside the executable and is opened by absolute
  // path; without it the program cannot print and ends without a message.
  static os::SharedLibrary invpdf;
  const QString libPath = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("libinvpdf.so");
  if (!invpdf.Open(libPath.toStdString())) return 1;
  auto initPF = reinterpret_cast<void (*)(bool, bool)>(invpdf.Symbol("InitPF"));
  if (!initPF) return 1;
  initPF(false, false);

  (void)IniDealer(1);
  QMainWindow window;
  window.setWindowTitle("zubo+");
  window.resize(1024, 700);
  window.show();
  return app.exec();
}
