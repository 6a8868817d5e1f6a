#include "updater/updlo.h"

#include <QApplication>
#include <algorithm>

#include "base/folders.h"
#include "base/globals.h"
#include "platform/gui/qt_message_sink.h"
#include "platform/rt/messages.h"
#include "updater/updlog.h"
#include "updater/upg.h"

namespace updater {

std::optional<Handover> APPSTART(const std::vector<std::string>& args, const std::string& ownFolder) {
  const std::string parameters = ParameterString(args);
  std::optional<Handover> h = ParseHandover(parameters, ownFolder);
  if (!h) {
    // zubo+ has already ended after starting the update: the user must learn
    // why nothing follows. The log is the install folder's, the only one known.
    Handover own;
    own.mainFolder = ownFolder;
    own.tag = "zubo";
    const std::size_t fields = parameters.empty() ? 0 : std::count(parameters.begin(), parameters.end(), '*') + 1;
    LOGG(own, "parametri non validi - campi: " + std::to_string(fields));
    rt::Messages().Show(rt::MessageKind::Error, kRefusedTitle,
                        "Aggiornamento non eseguito: i parametri di avvio non sono validi.\r\r"
                        "Riavviare il programma e ripetere l'aggiornamento.");
    return std::nullopt;
  }
  if (FolderHoldsFiles(h->passedMain) && FolderHoldsFiles(h->passedLocal)) return h;
  LOGG(*h, BadFoldersLine(*h));
  const std::string& empty = FolderHoldsFiles(h->passedMain) ? h->passedLocal : h->passedMain;
  rt::Messages().Show(rt::MessageKind::Error, kRefusedTitle,
                      "Aggiornamento non eseguito: la cartella \"" + empty +
                          "\" non esiste o non contiene file.\r\rContattare il centro di assistenza.");
  return std::nullopt;
}

int Run(int argc, char** argv) {
  const std::string ownFolder = shell::ExecutableFolder();
  QApplication app(argc, argv);
  gui::QtMessageSink messages;
  rt::SetMessageSink(&messages);
  const std::optional<Handover> h = APPSTART(std::vector<std::string>(argv + 1, argv + argc), ownFolder);
  if (!h) return 1;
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
