/*
 * Reads the server account and logs in with it. SETPFTP opens the file again at each call and
 * gives back empty fields when it is absent. OKFTPCONN calls it at the start of each round of
 * attempts, so an account corrected while the question is on screen counts from the next round.
 */
#include "online/ftpconn.h"

#include <sys/stat.h>

#include <filesystem>

#include "base/folders.h"
#include "base/globals.h"
#include "base/rwvalini.h"
#include "base/secret.h"
#include "data/retry_clock.h"
#include "platform/rt/messages.h"
#include "platform/rt/text.h"

namespace online {

std::string FtpParFile(const std::string& dataFolder) { return shell::InFolder(dataFolder, "ftpar.ini"); }

FtpParams SETPFTP() {
  FtpParams p;
  const std::string& dataFolder = shell::Glob().dataFolder;
  const std::string file = FtpParFile(dataFolder);
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return p;
  // A file that holds a password is for the program's users only.
  ::chmod(file.c_str(), 0660);
  const std::vector<std::string> v =
      shell::RWVALINI2(file, false, {{"ftp", "ip", ""}, {"ftp", "usr", ""}, {"ftp", "psw", ""}, {"ftp", "tls", ""}});
  p.host = v[0];
  p.user = v[1];
  // A tls key that is absent or empty reads as "", which differs from "0", so TLS stays on.
  p.tls = v[3] != "0";
  const std::string stored = v[2];
  if (stored.empty()) return p;
  if (std::optional<std::string> plain = shell::OpenSecret(dataFolder, stored)) {
    p.password = *plain;
  } else {
    // Placed by hand in clear: used, and sealed in the file from now on.
    p.password = stored;
    if (std::optional<std::string> sealed = shell::SealSecret(dataFolder, stored))
      shell::RWVALINI2(file, true, {{"ftp", "psw", *sealed}});
  }
  return p;
}

bool OKFTPCONN(net::FtpConnection& ftp, int pauseMs) {
  data::RetryClock& clock = data::CurrentRetryClock();
  while (true) {
    const FtpParams p = SETPFTP();
    if (rt::AllTrim(p.host).empty() || rt::AllTrim(p.user).empty()) return false;
    const int64_t start = clock.Seconds();
    while (true) {
      if (ftp.Connect(p.host, p.user, p.password, p.tls)) return true;
      // The time is looked at after an attempt, so a round makes at least one. With quick failures
      // and a pause of 1000 ms, attempts fall at seconds 0 to 5, and the sixth ends the round.
      if (clock.Seconds() - start >= 5) break;
      clock.Pause(pauseMs);
    }
    if (!rt::Messages().Ask("Connessione Server KVX", "Collegamento NON riuscito !\r\rVuoi ritentare ?", true))
      return false;
  }
}

}  // namespace online
