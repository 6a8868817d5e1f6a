#include "online/upgd.h"

#include <sodium.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include "base/folders.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "base/rwvalini.h"
#include "online/ftpconn.h"
#include "platform/rt/messages.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "shell/guses.h"

namespace online {
namespace {

namespace fs = std::filesystem;

bool StartDetached(const std::string& program, const std::vector<std::string>& args) {
  QStringList list;
  for (const std::string& a : args) list << QString::fromStdString(a);
  return QProcess::startDetached(QString::fromStdString(program), list);
}

ProcessStarter gStarter = StartDetached;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Raw bytes of length n, or their hexadecimal form (blanks and line ends
// around it allowed).
std::optional<std::string> KeyBytes(const std::string& text, std::size_t n) {
  if (text.size() == n) return text;
  const std::string hex = rt::AllTrim(rt::StrTran(rt::StrTran(text, "\r", ""), "\n", ""));
  if (hex.size() != 2 * n) return std::nullopt;
  std::string out(n, '\0');
  size_t len = 0;
  if (sodium_hex2bin(reinterpret_cast<unsigned char*>(out.data()), n, hex.data(), hex.size(), nullptr, &len,
                     nullptr) != 0 ||
      len != n)
    return std::nullopt;
  return out;
}

void ProcessEvents() {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

std::string Caption() { return "Aggiornamento " + shell::Glob().displayName; }

// Fetches `remote` and its signature to `local`; keeps it only when it
// verifies. "" on success, else the reason.
std::string FetchVerified(net::FtpConnection& ftp, const std::string& remote, const std::string& local,
                          bool failIfExists) {
  const std::string sig = local + ".sig";
  std::error_code ec;
  fs::remove(sig, ec);
  if (!failIfExists) fs::remove(local, ec);
  if (!ftp.GetFile(remote, local, failIfExists)) return ftp.ErrorMsg();
  const std::string key = shell::InFolder(shell::Glob().installFolder, kUpdateKeyFile);
  const bool ok = ftp.GetFile(remote + ".sig", sig, false) && VerifySignature(local, sig, key);
  fs::remove(sig, ec);
  if (ok) return "";
  fs::remove(local, ec);
  return "firma non verificata, file rifiutato";
}

// The one-off conversion an instruction line names: "xx" and a plain code.
bool IsInstruction(const std::string& line) { return std::regex_match(line, std::regex("xx[A-Za-z0-9_]{1,30}")); }

}  // namespace

bool VerifySignature(const std::string& file, const std::string& signatureFile, const std::string& publicKeyFile) {
  if (sodium_init() < 0) return false;
  const std::optional<std::string> key = KeyBytes(ReadAll(publicKeyFile), crypto_sign_PUBLICKEYBYTES);
  const std::optional<std::string> sig = KeyBytes(ReadAll(signatureFile), crypto_sign_BYTES);
  if (!key || !sig) return false;
  const std::string message = ReadAll(file);
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig->data()),
                                     reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                     reinterpret_cast<const unsigned char*>(key->data())) == 0;
}

bool IsReleaseListName(std::string_view name) {
  static const std::regex kName("upz[0-9]{6}\\.uuu", std::regex::icase);
  return std::regex_match(name.begin(), name.end(), kName);
}

void SetProcessStarter(ProcessStarter starter) { gStarter = starter != nullptr ? starter : StartDetached; }

std::vector<std::string> DOWNWUX(std::string_view mode) {
  std::vector<std::string> result;
  net::FtpConnection ftp;
  if (!OKFTPCONN(ftp)) return result;
  if (mode == "T") {
    rt::Messages().Show(rt::MessageKind::Information, "", "Nessun nuovo file.");
    ftp.Close();
    return result;
  }
  if (mode != "U") {
    ftp.Close();
    return result;
  }
  const shell::Globals& g = shell::Glob();
  const std::string tmp = shell::TempFolderOf(g.dataFolder);
  std::error_code ec;
  fs::create_directories(tmp, ec);
  for (const fs::directory_entry& e : fs::directory_iterator(tmp, ec)) {
    if (e.is_regular_file(ec)) fs::remove(e.path(), ec);
  }
  std::string errors;
  std::vector<net::FtpEntry> lists;
  if (ftp.SetCurDir(kReleaseFolder)) lists = ftp.Directory("upz*.uuu");
  std::sort(lists.begin(), lists.end(), [](const net::FtpEntry& a, const net::FtpEntry& b) { return a.name < b.name; });
  const std::string lic = shell::RWVALINI(false, false, {{"Directories", "Lic", ""}})[0];
  const double installed = std::max(0.0, rt::Val(lic));
  for (const net::FtpEntry& e : lists) {
    if (!IsReleaseListName(e.name)) continue;
    const std::string number = e.name.substr(3, 6);
    if (e.attributes != "A" || e.size <= 0 || rt::Val(number) <= installed) continue;
    const std::string why = FetchVerified(ftp, e.name, tmp + e.name, true);
    if (why.empty()) result.push_back(e.name);
    else errors += "\r" + e.name + "  [" + why + "]";
    break;
  }
  ProcessEvents();
  for (const std::string& name : result) {
    if (!ftp.SetCurDir(std::string(kReleaseFolder) + name.substr(2, 7))) continue;
    if (!ftp.Directory(kUpdateProgram).empty()) {
      // The new update program replaces the old one only once it verified.
      const std::string fetched = g.dataFolder + kUpdateProgram + ".new";
      const std::string why = FetchVerified(ftp, kUpdateProgram, fetched, false);
      ProcessEvents();
      if (why.empty()) {
        const std::string target = shell::InFolder(g.programFolder, kUpdateProgram);
        const std::string backup = g.programFolder + "_" + kUpdateProgram;
        fs::remove(backup, ec);
        if (fs::exists(target, ec)) fs::copy_file(target, backup, ec);
        fs::rename(fetched, target, ec);
        if (ec) fs::copy_file(fetched, target, fs::copy_options::overwrite_existing, ec);
        if (!ec) {
          ::chmod(target.c_str(), 0755);
          fs::remove(backup, ec);
        }
        fs::remove(fetched, ec);
      } else {
        errors += "\r" + std::string(kUpdateProgram) + "  [" + why + "]";
      }
    }
    if (!ftp.Directory("newsup.txt").empty()) {
      const std::string notesFolder = g.programFolder + "tmp/";
      fs::create_directories(notesFolder, ec);
      const std::string why = FetchVerified(ftp, "newsup.txt", notesFolder + "newsup.txt", false);
      if (!why.empty()) errors += "\rnewsup.txt  [" + why + "]";
      ProcessEvents();
    }
  }
  if (!errors.empty())
    rt::Messages().Show(rt::MessageKind::Information, Caption(),
                        "ATTENZIONE !!!\rSi sono verificati i seguenti errori:\r" + errors);
  ftp.Close();
  return result;
}

std::string UpdloArgument() {
  const shell::Globals& g = shell::Glob();
  const std::string lic = shell::RWVALINI(false, g.networkFlag, {{"Directories", "Lic", ""}})[0];
  const std::vector<std::string> params = {g.dataFolder,
                                           g.programFolder,
                                           shell::TempFolderOf(g.dataFolder),
                                           g.networkFlag ? "1" : "0",
                                           lic,
                                           "zubo",
                                           rt::AllTrim(g.networkName),
                                           g.companyName + "_" + g.operatorName};
  std::string arg;
  for (std::size_t i = 0; i < params.size(); ++i) arg += (i ? "*" : "") + rt::StrTran(params[i], "*", "_");
  return arg;
}

bool UPGD() {
  const shell::Globals& g = shell::Glob();
  std::error_code ec;
  fs::create_directories(shell::TempFolderOf(g.dataFolder), ec);
  if (shell::RWVALINI(false, false, {{"Srv", "Ftp", ""}})[0] != "1") return false;
  if (DOWNWUX("U").empty()) return false;

  std::string message = "Sono disponibili aggiornamenti al programma " + g.displayName + " :\r";
  const std::string notes = g.programFolder + "tmp/newsup.txt";
  if (std::ifstream in{notes, std::ios::binary}) {
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      line = rt::Cp1252ToUtf8(line);
      if (line.starts_with("xx")) {
        const std::string code = rt::AllTrim(line);
        if (IsInstruction(code)) shell::RWVALINI(true, g.networkFlag, {{"Srv", "Ut", code}});
      } else {
        message += line + "\r";
      }
    }
    in.close();
    fs::remove(notes, ec);
  }
  message += "\r\rPremere 'SI' per avviare l'aggiornamento.";
  if (!rt::Messages().Ask(Caption(), message, true)) return false;

  std::string program = shell::InFolder(g.programFolder, kUpdateProgram);
  if (!fs::exists(program, ec)) program = shell::InFolder(g.installFolder, kUpdateProgram);
  if (!gStarter(program, {UpdloArgument(), kInstallFolderOption + g.installFolder})) {
    shell::WARNING("Impossibile avviare il programma di aggiornamento\r" + program);
    return false;
  }
  shell::GEGUSE(false);
  shell::RWVALINI(true, true, {{"Srv", "Up", "0"}});
  return true;
}

}  // namespace online
