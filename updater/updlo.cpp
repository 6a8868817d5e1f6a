/*
 * Turns the command line into a checked hand-over and runs the update window on it. Run finds the
 * program's own folder, installs the message sink and passes the arguments to APPSTART, which
 * splits off the install folder, parses the rest and refuses with a log line and an error box.
 * Only an accepted hand-over reaches SetRunFolders, which fills the program-wide folders before
 * the UPG window is created.
 */
#include "updater/updlo.h"

#include <QApplication>
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "base/folders.h"
#include "base/globals.h"
#include "online/upgd.h"
#include "platform/gui/qt_message_sink.h"
#include "platform/rt/messages.h"
#include "updater/updlog.h"
#include "updater/upg.h"

namespace updater {

std::optional<Handover> APPSTART(const std::vector<std::string>& args, const std::string& ownFolder) {
  std::vector<std::string> handover;
  std::string installFolder = ownFolder;
  for (const std::string& a : args) {
    // The option is kept out of the joined parameters, so it does not count as one of their
    // fields; given twice, the last one wins.
    if (a.starts_with(online::kInstallFolderOption)) installFolder = a.substr(std::strlen(online::kInstallFolderOption));
    else handover.push_back(a);
  }
  // File names are appended to this folder directly, so "/opt/zubo" must become "/opt/zubo/".
  if (!installFolder.empty() && installFolder.back() != '/') installFolder += '/';
  const std::string parameters = ParameterString(handover);
  std::optional<Handover> h = ParseHandover(parameters, ownFolder);
  if (!h) {
    // zubo+ has already ended after starting the update: the user must learn
    // why nothing follows. The log is the install folder's, the only one known.
    Handover own;
    own.mainFolder = ownFolder;
    own.tag = "zubo";
    // Separators plus one: "a*b*c" holds two stars and logs 3 fields, while an empty string logs 0
    // instead of 1.
    const std::size_t fields = parameters.empty() ? 0 : std::count(parameters.begin(), parameters.end(), '*') + 1;
    LOGG(own, "parametri non validi - campi: " + std::to_string(fields));
    rt::Messages().Show(rt::MessageKind::Error, kRefusedTitle,
                        "Aggiornamento non eseguito: i parametri di avvio non sono validi.\r\r"
                        "Riavviare il programma e ripetere l'aggiornamento.");
    return std::nullopt;
  }
  if (!FolderHoldsFiles(h->passedMain) || !FolderHoldsFiles(h->passedLocal)) {
    LOGG(*h, BadFoldersLine(*h));
    const std::string& empty = FolderHoldsFiles(h->passedMain) ? h->passedLocal : h->passedMain;
    rt::Messages().Show(rt::MessageKind::Error, kRefusedTitle,
                        "Aggiornamento non eseguito: la cartella \"" + empty +
                            "\" non esiste o non contiene file.\r\rContattare il centro di assistenza.");
    return std::nullopt;
  }
  h->installFolder = installFolder;
  std::error_code ec;
  // With an error code the lookup does not throw: a folder that cannot be read counts as one
  // without the program.
  if (!std::filesystem::is_regular_file(installFolder + kMainProgram, ec)) {
    // Program files put anywhere else would never run: install nothing.
    LOGG(*h, h->release + " [" + h->station + ":" + h->user + "] installazione non trovata: " + installFolder);
    rt::Messages().Show(rt::MessageKind::Error, kRefusedTitle,
                        "Aggiornamento non eseguito: la cartella \"" + installFolder + "\" non contiene il programma " +
                            kMainProgram + ".\r\rContattare il centro di assistenza.");
    return std::nullopt;
  }
  return h;
}

void SetRunFolders(const Handover& h) {
  // The update server's account and its sealed password live in the data
  // folder.
  shell::Glob().dataFolder = h.passedMain.empty() ? h.mainFolder : h.passedMain;
  shell::Glob().programFolder = h.localFolder;
  shell::Glob().installFolder = h.installFolder;
}

int Run(int argc, char** argv) {
  const std::string ownFolder = shell::ExecutableFolder();
  QApplication app(argc, argv);
  // The boxes of APPSTART go through this sink, so it is set before that call and lives until Run
  // returns.
  gui::QtMessageSink messages;
  rt::SetMessageSink(&messages);
  const std::optional<Handover> h = APPSTART(std::vector<std::string>(argv + 1, argv + argc), ownFolder);
  if (!h) return 1;
  SetRunFolders(*h);
  UPG dialog(*h, h->installFolder);
  // Blocks until the window closes. The exit code 0 tells that the window ran, not that the update
  // succeeded.
  dialog.exec();
  return 0;
}

}  // namespace updater
