/*
 * Appends lines to the update and transfer logs and routes settings access to the ini file of the
 * main or the local folder. LOGG and FTPLOG share AppendLine, which opens and closes the file for
 * each line, so no log stays open between calls.
 */
#include "updater/updlog.h"

#include <filesystem>
#include <fstream>

#include "platform/net/ftp.h"
#include "platform/rt/date.h"
#include "platform/rt/text.h"

namespace updater {
namespace {

bool AppendLine(const std::string& file, const std::string& line) {
  std::ofstream out(file, std::ios::binary | std::ios::app);
  if (!out) return false;
  out << rt::Utf8ToCp1252(line) << "\r\n";
  // Closing flushes the buffer, so a full disk shows in the stream state tested next.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

std::string UpdateLogFile(const Handover& h) { return h.mainFolder + "up" + h.tag + ".log"; }

void LOGG(const Handover& h, const std::string& text) {
  AppendLine(UpdateLogFile(h), "[" + rt::DTOC(rt::Date::Today(), true) + "-" + rt::TimeNow() + "] - " + text);
}

bool FTPLOG(const Handover& h, net::FtpConnection& ftp, const std::string& logName, bool upload,
            const std::string& line) {
  const std::string file = h.tempFolder + logName;
  if (!AppendLine(file, line)) return false;
  if (!upload) return true;
  const std::string back = ftp.GetCurDir();
  // The upload is tried only after the folder change succeeded; the former folder is asked for
  // again either way.
  const bool sent = ftp.SetCurDir(kTransferLogFolder) && ftp.PutFile(file, logName);
  ftp.SetCurDir(back);
  std::error_code ec;
  if (sent) std::filesystem::remove(file, ec);
  return sent;
}

std::vector<std::string> RWVALINI(const Handover& h, bool write, bool main, const std::vector<shell::IniEntry>& keys) {
  return shell::RWVALINI2((main ? h.mainFolder : h.localFolder) + SettingsIniName(h), write, keys);
}

}  // namespace updater
