#include "pdf/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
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

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Every piece written and on disk; false with errno set otherwise.
bool WriteAndSync(int fd, const std::vector<std::string_view>& pieces) {
  for (const std::string_view piece : pieces) {
    if (!WriteAll(fd, piece)) return false;
  }
  return ::fsync(fd) == 0;
}

// Gives the open file without a name the name `path`: at once when the name
// is free, else under a fresh name beside it that then replaces `path`.
bool Publish(int fd, const std::string& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != EEXIST) return false;
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) == 0) return true;
    const int err = errno;
    ::unlink(temp.c_str());
    errno = err;
    return false;
  }
  errno = EEXIST;
  return false;
}

WriteResult Fail(WriteResult result, int err, int* error) {
  if (error) *error = err;
  return result;
}

// The fallback: a named temporary file beside `path`.
WriteResult WriteUnderTemporaryName(const std::string& path, const std::vector<std::string_view>& pieces,
                                    int* error) {
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return Fail(WriteResult::kCannotCreate, errno, error);
  bool ok = ::fchmod(fd, NewFileMode()) == 0 && WriteAndSync(fd, pieces);
  int err = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return Fail(WriteResult::kOk, 0, error);
  if (ok) err = errno;
  std::remove(temp.c_str());
  return Fail(WriteResult::kWriteFailed, err, error);
}

}  // namespace

WriteResult WriteFileAtomically(const std::string& path, const std::vector<std::string_view>& pieces, int* error) {
  const int fd = ::open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) {
    // File systems without files that have no name refuse with these.
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return WriteUnderTemporaryName(path, pieces, error);
    return Fail(WriteResult::kCannotCreate, errno, error);
  }
  const bool ok = WriteAndSync(fd, pieces) && Publish(fd, path);
  const int err = ok ? 0 : errno;
  // Synced before it took its name: a late close error changes nothing.
  ::close(fd);
  if (!ok && err == ENOENT) {
    // No /proc to name the file through: write it again under a temporary name.
    return WriteUnderTemporaryName(path, pieces, error);
  }
  return Fail(ok ? WriteResult::kOk : WriteResult::kWriteFailed, err, error);
}

std::string WriteFailureText(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return "il disco è pieno.";
    case EFBIG:
      return "il file supera la dimensione che il sistema consente.";
    case EISDIR:
    case ENOTEMPTY:
    case EEXIST:
      return "il nome del file è già di una cartella.";
    case EACCES:
    case EPERM:
      return "non si hanno i permessi per scrivere nella cartella.";
    case EROFS:
      return "il disco è protetto in scrittura.";
    case ENOENT:
    case ENOTDIR:
      return "la cartella non esiste.";
    case ENAMETOOLONG:
      return "il nome del file è troppo lungo.";
    default:
      return "errore di scrittura sul disco (" + std::to_string(error) + ").";
  }
}

}  // namespace pdf
