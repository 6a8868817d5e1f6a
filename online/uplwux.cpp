#include "online/uplwux.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <QCoreApplication>

#include "base/folders.h"
#include "base/globals.h"
#include "base/logg.h"
#include "base/msgbox.h"
#include "base/rwvalini.h"
#include "online/ftpconn.h"
#include "platform/rt/date.h"
#include "platform/rt/messages.h"
#include "platform/rt/text.h"

namespace online {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> LogFiles(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (e.is_regular_file(ec) && net::MatchesMask("*.log", rt::Lower(name))) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ErrorLog() { return shell::InFolder(shell::Glob().programFolder, "zadirov.log"); }

}  // namespace

std::string RemoteName(std::string_view name) {
  std::string s = rt::StrTran(name, "..", "_");
  for (char& c : s) {
    if (c == '/' || c == '\\' || c == '*' || c == '\r' || c == '\n') c = '_';
  }
  return s;
}

bool UPLWUX(const std::string& folder, const std::string& file, bool messages) {
  net::FtpConnection ftp;
  if (!OKFTPCONN(ftp)) return false;
  const shell::Globals& g = shell::Glob();
  bool result = true;
  if (folder.empty() && file.empty()) {
    const std::string prefix =
        RemoteName(g.companyName + "_" + rt::AllTrim(g.networkName) + "_" + rt::Upper(g.operatorName));
    if (!ftp.SetCurDir("/sq9uzf")) {
      ftp.Close();
      return false;
    }
    auto send = [&](const std::string& from, const std::string& infix, bool counts) {
      for (const std::string& name : LogFiles(from)) {
        if (!ftp.PutFile(from + name, RemoteName(prefix + infix + name)) && counts) result = false;
      }
    };
    send(g.programFolder, "_", true);
    const std::string tmp = shell::TempFolderOf(g.dataFolder);
    if (tmp != g.programFolder) send(tmp, "_", true);
    if (g.networkFlag && g.dataFolder != g.programFolder) send(g.dataFolder, "_L", false);
    ftp.Close();
    return result;
  }
  const std::string caption = "Scambio dati " + g.dealerName;
  result = ftp.SetCurDir("/rttuno95") && ftp.PutFile(folder + file, RemoteName(file));
  if (result && messages) {
    rt::Messages().Show(rt::MessageKind::Information, caption, "Dati inviati correttamente al sistema di scambio");
  } else if (!result && messages && ftp.Error() != 0 && !ftp.ErrorMsg().empty()) {
    rt::Messages().Show(rt::MessageKind::Information, caption, "ATTENZIONE\r" + ftp.ErrorMsg());
  }
  ftp.Close();
  return result;
}

void REGUPL(std::string_view text) {
  const shell::Globals& g = shell::Glob();
  shell::LOGG("i", "Invio " + std::string(text), g.dataFolder);
  shell::RWVALINI(true, true, {{"MSede", "LSCorr", rt::DTOC(rt::Date::Today())}});
}

bool FTPLOG(net::FtpConnection& ftp, const std::string& logName, const std::string& folder,
            const std::string& remoteFolder, std::string_view line) {
  const std::string previous = ftp.GetCurDir();
  ftp.SetCurDir(remoteFolder);
  const std::string tmp = shell::TempFolderOf(shell::Glob().dataFolder);
  std::error_code ec;
  fs::create_directories(tmp, ec);
  std::string path = folder + logName;
  if (!std::ofstream(path, std::ios::binary | std::ios::app)) path = tmp + logName;
  std::ofstream(path, std::ios::binary | std::ios::app) << rt::Utf8ToCp1252(line) << "\r\n";
  if (path != tmp + logName) fs::copy_file(path, tmp + logName, fs::copy_options::overwrite_existing, ec);
  ftp.PutFile(tmp + logName, RemoteName(logName));
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
  return ftp.SetCurDir(previous);
}

bool ErrorLogsPresent() {
  std::error_code ec;
  return fs::exists(ErrorLog(), ec) || !LogFiles(shell::TempFolderOf(shell::Glob().dataFolder)).empty();
}

void TESTERROR() {
  if (!ErrorLogsPresent()) return;
  // Without an update server account there is nowhere to send them.
  const FtpParams account = SETPFTP();
  if (rt::AllTrim(account.host).empty() || rt::AllTrim(account.user).empty()) return;
  if (!shell::CONFERMA(
          "Il programma ha registrato degli errori durante\rla precedente sessione di lavoro !\r\rVuoi comunicarli al "
          "'Team di Sviluppo' ?"))
    return;
  const shell::Globals& g = shell::Glob();
  {
    std::ofstream log(ErrorLog(), std::ios::binary | std::ios::app);
    log << rt::Utf8ToCp1252("\r\n==== " + rt::DTOC(rt::Date::Today(), true) + " " + rt::TimeNow() + " - " +
                            g.operatorName + " - " + rt::AllTrim(g.networkName) + " - " + g.displayName + " ====\r\n");
  }
  if (!UPLWUX("", "", true)) return;
  std::error_code ec;
  fs::remove(ErrorLog(), ec);
  const std::string tmp = shell::TempFolderOf(g.dataFolder);
  for (const std::string& name : LogFiles(tmp)) fs::remove(tmp + name, ec);
}

}  // namespace online
