#include "updater/updlo.h"

#include <QApplication>

#include "base/folders.h"
#include "base/globals.h"
#include "platform/gui/qt_message_sink.h"
#include "platform/rt/messages.h"
#include "updater/updlog.h"
#include "updater/upg.h"

namespace updater {

std::optional<Handover> APPSTART(const std::vector<std::string>& args, const std::string& ownFolder) {
  std::optional<Handover> h = ParseHandover(ParameterString(args), ownFolder);
  if (!h) return std::nullopt;
  if (FolderHoldsFiles(h->passedMain) && FolderHoldsFiles(h->passedLocal)) return h;
  LOGG(*h, BadFoldersLine(*h));
  return std::nullopt;
}

int Run(int argc, char** argv) {
  const std::string ownFolder = shell::ExecutableFolder();
  const std::optional<Handover> h = APPSTART(std::vector<std::string>(argv + 1, argv + argc), ownFolder);
  if (!h) return 0;
  QApplication app(argc, argv);
  gui::QtMessageSink messages;
  rt::SetMessageSink(&messages);
  // The update server's account and its sealed password live in the data
  // folder, which is the main folder here.
  shell::Glob().dataFolder = h->mainFolder;
  shell::Glob().programFolder = h->localFolder;
  shell::Glob().installFolder = ownFolder;
  UPG dialog(*h, ownFolder);
  dialog.exec();
  return 0;
}

}  // namespace updater
