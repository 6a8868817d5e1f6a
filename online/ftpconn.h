// The update server's account and the connection with retries.
//
// SETPFTP: the account comes from "ftpar.ini" of the data folder, section
// [ftp], keys ip, usr, psw and tls. No account is built into the program:
// without the file (or with empty values) there is nothing to connect to.
// The password is kept sealed (base/secret.h); a password placed in
// the file by hand in clear is sealed in place at the first reading, and
// the file is made unreadable to other users. TLS is on unless tls is "0".
// The file is never deleted.
//
// OKFTPCONN: tries to log in every `pauseMs` (the program a second, the
// update program half a second); after 5 seconds asks
// "Collegamento NON riuscito !\r\rVuoi ritentare ?" (caption "Connessione
// Server KVX"): yes gives another 5 seconds, no gives up. An account
// without host or user gives up at once, asking nothing.
#ifndef ZUBO_ONLINE_FTPCONN_H_
#define ZUBO_ONLINE_FTPCONN_H_

#include <string>

#include "platform/net/ftp.h"

namespace online {

struct FtpParams {
  std::string host;
  std::string user;
  std::string password;
  bool tls = true;
};

// The file of the data folder.
std::string FtpParFile(const std::string& dataFolder);

FtpParams SETPFTP();

bool OKFTPCONN(net::FtpConnection& ftp, int pauseMs = 1000);

}  // namespace online

#endif  // ZUBO_ONLINE_FTPCONN_H_
