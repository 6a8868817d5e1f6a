// The update program's logs and settings.
//
// - LOGG appends "[dd/mm/yyyy-hh:mm:ss] - " and the text to the update log
//   "upzubo.log" of the main folder; a log that cannot be written loses the
//   line silently.
// - FTPLOG appends the line to the transfer log in the temporary folder and,
//   when asked, sends the log to the server folder "/rv2gfb" (the server's
//   current folder is kept); the local copy goes once it was sent.
// - RWVALINI reads or writes keys of "zubo.ini" in the main folder (`main`
//   true) or in the local folder.
// Lines are written in Windows-1252 and ended by CR LF, like every log.
#ifndef ZUBO_UPDATER_UPDLOG_H_
#define ZUBO_UPDATER_UPDLOG_H_

#include <string>
#include <vector>

#include "base/rwvalini.h"
#include "updater/handover.h"

namespace net {
class FtpConnection;
}

namespace updater {

inline constexpr const char* kTransferLogFolder = "/rv2gfb";

// The update log's file.
std::string UpdateLogFile(const Handover& h);

void LOGG(const Handover& h, const std::string& text);

// True when the line was written (and, with `upload`, the log was sent).
bool FTPLOG(const Handover& h, net::FtpConnection& ftp, const std::string& logName, bool upload,
            const std::string& line);

std::vector<std::string> RWVALINI(const Handover& h, bool write, bool main, const std::vector<shell::IniEntry>& keys);

}  // namespace updater

#endif  // ZUBO_UPDATER_UPDLOG_H_
