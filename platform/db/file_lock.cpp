#include "platform/db/file_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace db {

namespace file_lock_detail {

// F_OFD_SETLK / F_OFD_SETLKW on [start, start + len). Returns 0, or errno.
int SetLock(int fd, short type, off_t start, off_t len, bool wait) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;
  fl.l_pid = 0;  // required 0 for OFD locks
  for (;;) {
    if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return 0;
    if (errno == EINTR) continue;
    return errno;
  }
}

Status TryLock(int fd, short type, off_t start, off_t len, const char* what) {
  const int err = SetLock(fd, type, start, len, false);
  if (err == 0) return Status::OK();
  if (err == EAGAIN || err == EACCES) return Status::Locked(std::string(what) + " held by another");
  return Status::IOError(std::string(what) + ": " + std::strerror(err));
}

Status Unlock(int fd, off_t start, off_t len, const char* what) {
  const int err = SetLock(fd, F_UNLCK, start, len, false);
  if (err == 0) return Status::OK();
  return Status::IOError(std::string(what) + ": " + std::strerror(err));
}

// Whether another open file description holds a lock on the byte at `at`.
bool LockedElsewhere(int fd, off_t at) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = at;
  fl.l_len = 1;
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

// Nesting of the structure guards per descriptor. Only the process's own
// guards are counted: the OS lock is taken by the first and dropped by the
// last. The map is touched under a mutex; the blocking fcntl never is.
struct Depth {
  int readers = 0;
  int writers = 0;
};

std::mutex& DepthMutex() {
  static std::mutex m;
  return m;
}

std::map<int, Depth>& Depths() {
  static std::map<int, Depth> d;
  return d;
}

}  // namespace file_lock_detail


Status TryRecordLock(int fd, uint32_t recno) {
  return file_lock_detail::TryLock(fd, F_WRLCK, kRecordLockBase + static_cast<off_t>(recno), 1, "record lock");
}

Status UnlockRecord(int fd, uint32_t recno) {
  return file_lock_detail::Unlock(fd, kRecordLockBase + static_cast<off_t>(recno), 1, "record unlock");
}

bool IsRecordLockedElsewhere(int fd, uint32_t recno) {
  return file_lock_detail::LockedElsewhere(fd, kRecordLockBase + static_cast<off_t>(recno));
}

Status TryUpdateLock(int fd) { return file_lock_detail::TryLock(fd, F_WRLCK, kUpdateLock, 1, "index update"); }

Status UnlockUpdate(int fd) { return file_lock_detail::Unlock(fd, kUpdateLock, 1, "index update"); }

bool IsUpdateLockedElsewhere(int fd) { return file_lock_detail::LockedElsewhere(fd, kUpdateLock); }

Status TryFileLock(int fd) {
  return file_lock_detail::TryLock(fd, F_WRLCK, kRecordLockBase, kOpenMarker - kRecordLockBase, "file lock");
}

bool IsFileLockedElsewhere(int fd) { return file_lock_detail::LockedElsewhere(fd, kRecordLockBase); }

Status UnlockFile(int fd) {
  return file_lock_detail::Unlock(fd, kRecordLockBase, kOpenMarker - kRecordLockBase, "file unlock");
}

Status TryOpenMarker(int fd, bool exclusive) {
  return file_lock_detail::TryLock(fd, exclusive ? F_WRLCK : F_RDLCK, kOpenMarker, 1,
                 exclusive ? "exclusive use" : "shared use");
}

Status ReleaseOpenMarker(int fd) { return file_lock_detail::Unlock(fd, kOpenMarker, 1, "open marker"); }

StructureLock::StructureLock(int fd) : fd_(fd) {
  bool take = false;
  {
    std::lock_guard<std::mutex> g(file_lock_detail::DepthMutex());
    file_lock_detail::Depth& d = file_lock_detail::Depths()[fd];
    take = d.writers == 0;  // first writer: take it (or upgrade a read lock)
    ++d.writers;
  }
  if (!take) return;
  const int err = file_lock_detail::SetLock(fd, F_WRLCK, kStructureLock, 1, true);
  if (err != 0) {
    status_ = Status::IOError(std::string("structure lock: ") + std::strerror(err));
    std::lock_guard<std::mutex> g(file_lock_detail::DepthMutex());
    file_lock_detail::Depth& d = file_lock_detail::Depths()[fd];
    --d.writers;
    if (d.readers == 0 && d.writers == 0) file_lock_detail::Depths().erase(fd);
  }
}

StructureLock::~StructureLock() {
  if (!status_.ok()) return;
  short next = F_WRLCK;
  {
    std::lock_guard<std::mutex> g(file_lock_detail::DepthMutex());
    file_lock_detail::Depth& d = file_lock_detail::Depths()[fd_];
    --d.writers;
    if (d.writers > 0) return;
    next = d.readers > 0 ? F_RDLCK : F_UNLCK;
    if (next == F_UNLCK) file_lock_detail::Depths().erase(fd_);
  }
  file_lock_detail::SetLock(fd_, next, kStructureLock, 1, true);
}

StructureReadLock::StructureReadLock(int fd) : fd_(fd) {
  bool take = false;
  {
    std::lock_guard<std::mutex> g(file_lock_detail::DepthMutex());
    file_lock_detail::Depth& d = file_lock_detail::Depths()[fd];
    take = d.readers == 0 && d.writers == 0;
    ++d.readers;
  }
  if (!take) return;
  const int err = file_lock_detail::SetLock(fd, F_RDLCK, kStructureLock, 1, true);
  if (err != 0) {
    status_ = Status::IOError(std::string("structure read lock: ") + std::strerror(err));
    std::lock_guard<std::mutex> g(file_lock_detail::DepthMutex());
    file_lock_detail::Depth& d = file_lock_detail::Depths()[fd];
    --d.readers;
    if (d.readers == 0 && d.writers == 0) file_lock_detail::Depths().erase(fd);
  }
}

StructureReadLock::~StructureReadLock() {
  if (!status_.ok()) return;
  {
    std::lock_guard<std::mutex> g(file_lock_detail::DepthMutex());
    file_lock_detail::Depth& d = file_lock_detail::Depths()[fd_];
    --d.readers;
    if (d.readers > 0 || d.writers > 0) return;
    file_lock_detail::Depths().erase(fd_);
  }
  file_lock_detail::SetLock(fd_, F_UNLCK, kStructureLock, 1, true);
}

}  // namespace db
