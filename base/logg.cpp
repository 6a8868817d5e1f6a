/*
 * Appends single lines to log files that several workstations may share. LOGG() gets the path from
 * LogFilePath(), gives up if that is empty, and otherwise builds the whole line before opening the
 * file, so the lock is held only for the write.
 */
#include "base/logg.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/folders.h"
#include "base/globals.h"
#include "platform/rt/date.h"
#include "platform/rt/text.h"

namespace shell {

namespace logg_detail {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// One line: every CR, LF or CR LF of the text becomes a blank.
std::string OneLine(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += ' ';
    } else {
      out += text[i];
    }
  }
  return out;
}

// A write may take only part of the bytes, so the loop goes on from where it stopped. An
// interrupted call is repeated; another error ends it, and bytes already written stay in the file.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace logg_detail

std::string LogFilePath(std::string_view type, const std::string& folder) {
  if (type.size() != 1 || !logg_detail::IsLetter(type[0])) return "";
  std::string name = "qmlo" + std::string(type);
  if (type == "e") {
    // The network name is part of a file name: nothing in it may leave the folder.
    for (const char c : Glob().networkName) name += (c == '/' || c == '\\' || c == '\0') ? '_' : c;
  }
  return InFolder(folder, name);
}

bool LOGG(std::string_view type, std::string_view text, const std::string& folder) {
  const std::string path = LogFilePath(type, folder);
  if (path.empty()) return false;
  const std::string line = "[" + rt::DTOC(rt::Date::Today()) + "-" + rt::TimeNow() + "] " + Glob().operatorName +
                           " - " + logg_detail::OneLine(text);
  const std::string bytes = rt::Utf8ToCp1252(line) + "\r\n";

  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0660);
  if (fd < 0) return false;
  // Start and length are left zero, which locks the whole file, including what is appended later.
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  int rc;
  while ((rc = ::fcntl(fd, F_OFD_SETLKW, &lock)) != 0 && errno == EINTR) {
  }
  const bool ok = rc == 0 && logg_detail::WriteAll(fd, bytes);
  // Closing comes first in the expression so that it happens, and drops the lock, even when the
  // write failed.
  return ::close(fd) == 0 && ok;
}

}  // namespace shell
