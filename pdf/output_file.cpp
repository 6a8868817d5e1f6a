#include "pdf/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace pdf {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The permissions an ordinary new file gets (mkstemp makes it private).
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

WriteResult WriteFileAtomically(const std::string& path, const std::vector<std::string_view>& pieces) {
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return WriteResult::kCannotCreate;
  bool ok = ::fchmod(fd, NewFileMode()) == 0;
  for (const std::string_view piece : pieces) {
    if (!ok) break;
    ok = WriteAll(fd, piece);
  }
  if (::close(fd) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return WriteResult::kOk;
  std::remove(temp.c_str());
  return WriteResult::kWriteFailed;
}

}  // namespace pdf
