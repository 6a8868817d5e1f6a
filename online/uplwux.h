// Uploads to the update server over the account of ftpconn.h.
//
// UPLWUX with folder and file both empty (the error report): sends the
// workstation's log files ("*.log" of the program folder and of the data
// folder's "tmp/"; on a networked workstation those of the data folder too,
// named with "_L") to "/sq9uzf", each named prefix + "_" + file, the prefix
// being company + "_" + workstation + "_" + operator in capitals. Settings
// and data files are never sent: they may hold the firm's data or sealed
// passwords. True when every log was sent. No message.
//
// UPLWUX with a file: sends folder + file to "/rttuno95" under the file's
// name; with messages allowed, tells the user the outcome.
//
// Remote names never leave their folder: "/", "\", ".." and "*" in them
// become "_".
//
// TESTERROR: at start-up, when the previous run left error logs, offers to
// send them and deletes them once sent.
#ifndef ZUBO_ONLINE_UPLWUX_H_
#define ZUBO_ONLINE_UPLWUX_H_

#include <string>
#include <string_view>

#include "platform/net/ftp.h"

namespace online {

bool UPLWUX(const std::string& folder, const std::string& file, bool messages);

// Records a sending: log line "Invio " + text (type "i") and [MSede] LSCorr.
void REGUPL(std::string_view text);

// Appends a line to a log file and uploads the copy of the data folder's
// "tmp/" into `remoteFolder`; the result of going back to the previous
// remote folder.
bool FTPLOG(net::FtpConnection& ftp, const std::string& logName, const std::string& folder,
            const std::string& remoteFolder, std::string_view line);

// A remote file name made safe.
std::string RemoteName(std::string_view name);

// The error logs of the previous run: "zadirov.log" of the program folder
// and the "*.log" files of the data folder's "tmp/".
bool ErrorLogsPresent();

// The start-up step.
void TESTERROR();

}  // namespace online

#endif  // ZUBO_ONLINE_UPLWUX_H_
