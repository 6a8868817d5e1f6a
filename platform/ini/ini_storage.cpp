#include "platform/ini/ini_storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace ini {
namespace ini_storage_detail {

// Mode of new INI and lock files before the umask: shared with the group
// (the data folder is shared by the program's users), never with others.
constexpr mode_t kNewFileMode = 0660;

std::string Describe(const std::string& what, const std::string& path, int err) {
  return what + " " + path + ": " + std::generic_category().message(err);
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the rename itself durable. A folder that cannot be opened or synced
// (some network file systems) leaves the rename to the system's own flush.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Creates a temporary file beside `path` with a name no other writer uses.
int CreateTemporary(const std::string& path, std::string* tempPath) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    *tempPath = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const int fd = ::open(tempPath->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace ini_storage_detail

using namespace ini_storage_detail;

FileLock::~FileLock() {
  // Closing the descriptor releases the open-file-description lock.
  if (fd_ >= 0) ::close(fd_);
}

bool FileLock::Acquire(const std::string& lockPath, std::string* error) {
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kNewFileMode);
  if (fd < 0) {
    *error = Describe("cannot open lock file", lockPath, errno);
    return false;
  }
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // the whole file
  int rc;
  do {
    rc = ::fcntl(fd, F_OFD_SETLKW, &lock);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    *error = Describe("cannot lock", lockPath, errno);
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

ReadStatus ReadWholeFile(const std::string& path, std::string* bytes, std::string* error) {
  bytes->clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return ReadStatus::kMissing;
    *error = Describe("cannot open", path, errno);
    return ReadStatus::kFailed;
  }
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      *error = Describe("cannot read", path, errno);
      ::close(fd);
      return ReadStatus::kFailed;
    }
    bytes->append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return ReadStatus::kOk;
}

bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, std::string* error) {
  std::string tempPath;
  const int fd = CreateTemporary(path, &tempPath);
  if (fd < 0) {
    *error = Describe("cannot create a file beside", path, errno);
    return false;
  }
  struct stat old {};
  bool ok = true;
  int err = 0;
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) && ::fchmod(fd, old.st_mode & 07777) != 0) {
    ok = false;
    err = errno;
  }
  if (ok && (!WriteAll(fd, bytes) || ::fsync(fd) != 0)) {
    ok = false;
    err = errno;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(tempPath.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tempPath.c_str());
    *error = Describe("cannot write", path, err);
    return false;
  }
  SyncFolder(FolderOf(path));
  return true;
}

}  // namespace ini
